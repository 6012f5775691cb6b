// The batch's second save stage: each numbered dog's image put where its record goes. The
// appended records' images come one after another, and each whole block of them is handed on
// to be written as it fills (where they may go before Commit); a record written over (an old
// one, or an appended one already handed on) is kept with its number for Commit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "dogdb/prepared_races.h"
#include "dogdb/record_images.h"
#include "dogdb/save_plan.h"

namespace dogdb {

// Appended images to be written: the first one's place among the appended, and their bytes.
struct AppendBlock {
  std::size_t first = 0;
  std::unique_ptr<std::uint8_t[]> memory;
  std::size_t bytes = 0;
};

class BatchPlacing {
 public:
  // `stored`: DOGINFO.DAT's whole records. `hand_on`: whole blocks of appended images go on as
  // they fill; otherwise every image stays until Commit.
  BatchPlacing(std::int64_t stored, bool hand_on) : stored_(stored), hand_on_(hand_on) {}

  using Release = std::function<void(AppendBlock block)>;
  // The block's images, numbered, each its record's final image so far.
  void Place(const PreparedRaces& block, const Release& release);
  // A written block's memory, for the images to come.
  void Recycle(std::unique_ptr<std::uint8_t[]> memory) { appended_.Recycle(std::move(memory)); }

  // The plan's records written over, ascending, with their images; and the appended images
  // still held. Valid while this stage is.
  void Plan(SavePlan& plan);

 private:
  RecordImages::Image ImageOf(std::int64_t record);

  const std::int64_t stored_;
  const bool hand_on_;
  RecordImages appended_;
  // Records written over, each with its record number; a record's place among them + 1 is
  // overwritten_place_[record] (0: none yet).
  RecordImages overwritten_;
  std::vector<std::int32_t> overwritten_record_;
  std::vector<std::uint32_t> overwritten_place_;
  // For the plan.
  std::vector<std::uint32_t> order_;
  std::vector<std::int32_t> records_;
};

}  // namespace dogdb
