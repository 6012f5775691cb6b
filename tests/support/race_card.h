// Typed races written as a card file: one row per past-performance line (or one row for a dog
// without lines), every value exactly as it was typed into its box.
#pragma once

#include <string>
#include <vector>

#include "support/race_script.h"

namespace testing_support {

// Turns typed races into comma-separated text with 38 columns, starting with this header. CardOf
// builds a row in three parts: 8 fields of the race, 11 of the dog and 19 of the past-performance
// line, the first two being reused for each line of the dog. Only position ties a value to its
// column, so the pointer lists in CardOf must keep the order of these names. Values go out
// unquoted and so must hold no comma or line break.
inline constexpr const char* kTypedCardHeader =
    "race,date,time_code,race_number,track_code,distance,track_record,grade,post,name,kennel,"
    "starts,wins,places,shows,sex,whelp,sire,dam,pp_race_date,pp_time_code,pp_track_code,"
    "pp_distance,pp_winner_time,pp_weight,pp_post_position,pp_off_call,pp_eighth_call,"
    "pp_eighth_lengths,pp_stretch_call,pp_stretch_lengths,pp_finish_position,pp_finish_lengths,"
    "pp_actual_time,pp_odds,pp_grade,pp_comment,pp_track_position\n";

inline std::string CardOf(const std::vector<TypedRace>& races) {
  std::string card = kTypedCardHeader;
  int number = 0;
  for (const TypedRace& race : races) {
    // Races are labelled R1, R2 and so on by their place in the vector, apart from the typed race
    // number.
    std::string head = "R";
    head += std::to_string(++number);
    for (const std::string* v : {&race.date, &race.time_code, &race.race_number, &race.track,
                                 &race.distance, &race.record, &race.grade}) {
      head += ',';
      head += *v;
    }
    // Posts restart at 1 in each race and follow the order of the dogs.
    int post = 0;
    for (const TypedDog& dog : race.dogs) {
      std::string row = head;
      row += ',';
      row += std::to_string(++post);
      for (const std::string* v : {&dog.name, &dog.kennel, &dog.starts, &dog.wins, &dog.places,
                                   &dog.shows, &dog.sex, &dog.whelp, &dog.sire, &dog.dam}) {
        row += ',';
        row += *v;
      }
      // Nineteen commas stand for the 19 empty line columns, so this row has 38 fields too.
      if (dog.lines.empty()) card.append(row).append(19, ',').append("\n");
      for (const TypedLine& line : dog.lines) {
        card += row;
        for (const std::string* v :
             {&line.date, &line.time_code, &line.track, &line.distance, &line.winner_time,
              &line.weight, &line.post, &line.off, &line.eighth, &line.eighth_lengths,
              &line.stretch, &line.stretch_lengths, &line.finish, &line.finish_lengths,
              &line.actual_time, &line.odds, &line.grade, &line.comment, &line.position}) {
          card += ',';
          card += *v;
        }
        card += '\n';
      }
    }
  }
  return card;
}

}  // namespace testing_support
