// The checks the entry screens make before the user may leave them, as rules on the texts the
// boxes hold, with the lines of the alert each failure shows. The screens and the card reader
// both use these, so a card is accepted exactly where typing it would be. The rule on track
// codes needs the track list and lives with it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace race {

using AlertLines = std::array<std::string_view, 3>;

// ---- The race info screen, in the order it checks --------------------------------------------

bool IsRaceDate(std::string_view date);           // a real date, not the blank one
bool IsRaceDistance(std::string_view distance);   // 800..3500 feet
double TrackRecordSeconds(std::string_view record);
bool IsRecordInRange(double seconds);             // 10.00 .. 75.00
std::int16_t DogCountOf(std::string_view count);
bool IsDogCountInRange(std::int16_t count);       // 2 .. 9
bool IsTimeCode(std::string_view code);           // A, E, S or M
bool IsRaceNumber(std::string_view number);       // 1 .. 99

inline constexpr AlertLines kRaceDateAlert = {"Please enter today's date.",
                                              "ANY KEY to continue...", "*****"};
inline constexpr AlertLines kRaceTrackAlert = {"Bad or missing track code.",
                                               "ANY KEY to continue...", "*****"};
inline constexpr AlertLines kRaceDistanceAlert = {"Valid race distance:", "800 - 3500 feet",
                                                  "ANY KEY to continue..."};
inline constexpr AlertLines kRaceRecordAlert = {"Track record range:", "10.00 - 75.00",
                                                "ANY KEY to continue..."};
inline constexpr AlertLines kRaceGradeAlert = {"Please enter valid", "GRADE of race.",
                                               "ANY KEY to continue..."};
inline constexpr AlertLines kDogCountAlert = {"# DOGS must be 2 to 9.", "ANY KEY to continue...",
                                              "*****"};
inline constexpr AlertLines kTimeCodeAlert = {"TM must be A, E, S, or M.",
                                              "ANY KEY to continue...", "*****"};
inline constexpr AlertLines kRaceNumberAlert = {"Race # must be between", " 1..99.",
                                                "ANY KEY to continue..."};

// ---- The dog screen ------------------------------------------------------------------------

bool StartsCoverPlacings(std::string_view starts, std::string_view wins, std::string_view places,
                         std::string_view shows);
// A name box holding its blank value has no name; a scratched dog's "*" counts as one.
bool HasDogName(std::string_view name);

inline constexpr AlertLines kPlacingsAlert = {"W P S total exceeds", "the number of starts.",
                                              "ANY KEY to continue..."};
inline constexpr AlertLines kDogNameAlert = {"Missing dog name(s).", "ENTER * for scratch.",
                                             "ANY KEY to continue..."};

// ---- The past-performance screen, on each dated line ----------------------------------------

bool IsPosition(std::string_view caption);     // a post, call or finish that is not 0
bool IsRunningTime(std::string_view caption);  // not the blank time

inline constexpr AlertLines kPPTrackAlert = {"Invalid track code.", "Use a real one.",
                                             "ANY  KEY to continue..."};
inline constexpr AlertLines kPPDistanceAlert = {"Invalid distance", "Valid 800 to 3500 feet",
                                                "ANY KEY to continue..."};
inline constexpr AlertLines kPPPostAlert = {"Invalid post position.", "Reenter data.",
                                            "ANY KEY to continue..."};
inline constexpr AlertLines kPPOffCallAlert = {"Invalid off call.", "Reenter data.",
                                               "ANY KEY to continue..."};
inline constexpr AlertLines kPPEighthCallAlert = {"Invalid 1/8th call.", "Reenter data.",
                                                  "ANY KEY to continue..."};
inline constexpr AlertLines kPPStretchCallAlert = {"Invalid stretch call.", "Reenter data.",
                                                   "ANY KEY to continue..."};
inline constexpr AlertLines kPPFinishAlert = {"Invalid finish position.", "Reenter data.",
                                              "ANY KEY to continue..."};
inline constexpr AlertLines kPPGradeAlert = {"Invalid grade...", "Please reenter",
                                             "ANY KEY to continue"};
inline constexpr AlertLines kPPRunningTimeAlert = {"Invalid ART...", "Please reenter",
                                                   "ANY KEY to continue"};

}  // namespace race
