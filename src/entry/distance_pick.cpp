#include "entry/distance_pick.h"

#include <array>
#include <memory>

#include "fields/objects.h"
#include "platform/platform.h"
#include "screen/beep_printer.h"
#include "screen/boxes.h"
#include "tracks/track_codes.h"
#include "tracks/track_records.h"

namespace {

constexpr std::string_view kNoDistance = "    ";

// The list of a track's distances.
constexpr std::int16_t kListX = 40;
constexpr std::int16_t kListY = 10;
constexpr std::int16_t kListWidth = 17;
constexpr std::int16_t kListHeight = 10;
constexpr std::uint8_t kStatusChoose = 4;

}  // namespace

Text<4> PickTrackDistance(std::string_view code, StatusLine& status_line) {
  code = code.substr(0, 2);
  const std::int16_t track_number = tracks::LookupTrackNumber(code);
  if (track_number == 0) {
    AlertBox("INVALID track.", "Try a real one.", "ANY KEY to continue...");
    return kNoDistance;
  }

  const tracks::TrackRecordSet set =
      tracks::TrackRecords(platform::Current().files).Read(track_number);
  std::array<Text<kItemTextLength>, kPickListItems> items;
  std::int16_t count = 0;
  for (const tracks::TrackRecordEntry& entry : set) {
    if (!entry.empty()) items[static_cast<std::size_t>(count++)] = entry;
  }
  // A list with nothing to choose cannot be run. TrackRecords::Write never leaves a record
  // without an entry, but a file made elsewhere may hold one.
  if (count == 0) {
    Beep();
    return kNoDistance;
  }

  // A known code has both its characters.
  const char caption[] = {' ', code[0], code[1], ' '};
  const std::unique_ptr<PickList> list(new PickList(kListX, kListY, kListWidth, kListHeight,
                                                    count, items,
                                                    std::string_view(caption, sizeof caption)));
  list->Draw();
  status_line.Show(kStatusChoose);
  const std::int16_t chosen = list->Run();
  const Text<4> distance = items[static_cast<std::size_t>(chosen - 1)].view().substr(0, 4);
  list->Erase();
  return distance;
}
