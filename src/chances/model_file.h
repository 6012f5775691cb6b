// The model file: a fitted model as JSON, written through a temporary file and a rename so that
// there is always one whole model at its name, and read back with every field checked.
#pragma once

#include <stdexcept>
#include <string>

#include "chances/model.h"
#include "files/file_system.h"

namespace chances {

// A model file that cannot be read as a model, with where and why.
class ModelFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The model as the file holds it.
std::string ModelJson(const Model& model);
// The model a file's text holds; throws ModelFileError naming the field at fault.
Model ModelFromJson(const std::string& text);

// Writes the text at `path` through a temporary file beside it, flushed before it takes the
// name; a file already there keeps its mode. Throws files::RuntimeError when that fails, the
// temporary file removed and what was at `path` left as it was.
void WriteReplacing(files::FileSystem& file_system, const std::string& path,
                    const std::string& text);
// The model at `path`; ModelFileError when it cannot be read or is not a model.
Model ReadModelFile(const std::string& path);

}  // namespace chances
