// The texts of the race data in the column order of their forms, written down once for every
// transfer, clearing, the dog load and the build of the past-performance form: the header's
// eight in RaceFields order, a dog's ten identity texts in DogFields column order, a row's
// nineteen in PPFields column order. `visit` gets the column (from 1) and the text.
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>

#include "entry/form_tables.h"
#include "entry/race_data.h"
#include "fields/objects.h"

template <typename Header, typename Visit>
void ForEachRaceText(Header&& race, Visit&& visit) {
  visit(1, race.Date);
  visit(2, race.TimeCode);
  visit(3, race.RaceNumber);
  visit(4, race.TrackCode);
  visit(5, race.Distance);
  visit(6, race.TrackRecord);
  visit(7, race.Grade);
  visit(8, race.DogCountText);
}

template <typename Dog, typename Visit>
void ForEachIdentityText(Dog&& dog, Visit&& visit) {
  visit(1, dog.Name);
  visit(2, dog.Kennel);
  visit(3, dog.Starts);
  visit(4, dog.Wins);
  visit(5, dog.Places);
  visit(6, dog.Shows);
  visit(7, dog.Sex);
  visit(8, dog.Whelp);
  visit(9, dog.Sire);
  visit(10, dog.Dam);
}

template <typename Line, typename Visit>
void ForEachPPText(Line&& line, Visit&& visit) {
  visit(1, line.RaceDate);
  visit(2, line.TimeCode);
  visit(3, line.TrackCode);
  visit(4, line.Distance);
  visit(5, line.WinnerTime);
  visit(6, line.Weight);
  visit(7, line.PostPosition);
  visit(8, line.OffCall);
  visit(9, line.EighthCall);
  visit(10, line.EighthLengths);
  visit(11, line.StretchCall);
  visit(12, line.StretchLengths);
  visit(13, line.FinishPosition);
  visit(14, line.FinishLengths);
  visit(15, line.ActualTime);
  visit(16, line.Odds);
  visit(17, line.Grade);
  visit(18, line.Comment);
  visit(19, line.TrackPosition);
}

// A box of a form; the screens build every box at start-up, so a missing one is a program error.
template <std::size_t N>
Field& FormBox(FormTable<N>& table, int item) {
  Field* box = table[item];
  assert(box != nullptr);
  return *box;
}

// Visitors over one row of a form whose column 1 is item `before_row` + 1: the first sets the
// boxes' captions from the texts, the second the texts from the boxes' captions.
template <std::size_t N>
auto CaptionsFromTexts(FormTable<N>& table, int before_row) {
  return [&table, before_row](int column, const auto& text) {
    FormBox(table, before_row + column).SetCaption(text.view());
  };
}

template <std::size_t N>
auto TextsFromCaptions(FormTable<N>& table, int before_row) {
  return [&table, before_row](int column, auto& text) {
    text = FormBox(table, before_row + column).GetCaption().view();
  };
}
