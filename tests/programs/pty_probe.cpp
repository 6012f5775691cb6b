// A small program on the real terminal backend, for the pseudo-terminal tests: it draws a framed
// box, then shows the codes of every key it reads on row 20 until Esc or 'q'.
// Arguments: "error" stops with run-time error 101 after drawing; "crash" aborts after drawing.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "files/file_system.h"
#include "platform/platform.h"
#include "files/runtime_error.h"
#include "platform/terminal_backend.h"

namespace {

constexpr std::uint8_t kFrame = 0x4F;  // white on red
constexpr std::uint8_t kText = 0x40;   // black on red

void DrawBox(platform::Console& console) {
  constexpr int kLeft = 20, kTop = 5, kRight = 60, kBottom = 9;
  constexpr int kInner = kRight - kLeft - 1;
  console.GotoXY(kLeft, kTop);
  console.PutCharAttr(201, 1, kFrame);
  console.GotoXY(kLeft + 1, kTop);
  console.PutCharAttr(205, kInner, kFrame);
  console.GotoXY(kRight, kTop);
  console.PutCharAttr(187, 1, kFrame);
  for (int row = kTop + 1; row < kBottom; ++row) {
    console.GotoXY(kLeft, row);
    console.PutCharAttr(186, 1, kFrame);
    console.GotoXY(kLeft + 1, row);
    console.PutCharAttr(' ', kInner, kText);
    console.GotoXY(kRight, row);
    console.PutCharAttr(186, 1, kFrame);
  }
  console.GotoXY(kLeft, kBottom);
  console.PutCharAttr(200, 1, kFrame);
  console.GotoXY(kLeft + 1, kBottom);
  console.PutCharAttr(205, kInner, kFrame);
  console.GotoXY(kRight, kBottom);
  console.PutCharAttr(188, 1, kFrame);
  console.GotoXY(kLeft + 2, kTop + 2);
  console.SetTextAttr(kText);
  console.Write("Terminal probe");
}

int Probe(platform::Console& console, std::string_view mode) {
  DrawBox(console);
  console.SetCursorShape(console.CursorStart() | 0x20, console.CursorEnd());
  if (mode == "error") throw files::RuntimeError(files::kErrorDiskWrite, "TEST.DAT");
  if (mode == "crash") {
    console.Present();
    std::abort();
  }
  for (;;) {
    const platform::Key key = console.ReadKey();
    const int code = key.extended ? 0 : key.code;
    std::string shown = "KEY ";
    shown += std::to_string(code);
    if (key.extended) {
      shown += ' ';
      shown += std::to_string(key.code);
    }
    shown.resize(20, ' ');
    console.GotoXY(1, 20);
    console.SetTextAttr(0x07);
    console.Write(shown);
    if (code == 27 || code == 'q') return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  std::unique_ptr<platform::Backend> backend = platform::MakeTerminalBackend();
  platform::Console console(*backend);
  files::PosixFileSystem file_system;
  files::DataDirectory files(file_system, ".");
  platform::Platform machine{console, files};
  return platform::RunProgram(machine, [&] { return Probe(console, mode); });
}
