// The dog screen: one row of ten boxes per dog of the race. Enter or F3 in a name box fetches a
// known dog from the dog database.
#pragma once

#include <array>

#include <memory>

#include "entry/form_tables.h"
#include "fields/objects.h"

extern std::unique_ptr<Panel> DogsTitle;
// Columns 1..10 at [0..9].
extern std::array<std::unique_ptr<Label>, race::kDogFormColumns> DogLabels;

// Builds DogsTitle, DogLabels and all 90 DogFields with their blank captions.
void BuildDogForm();

// Shows and visits the rows of dogs 1..DogCount; returns when the user has pressed F10, no dog
// has more wins, places and shows than starts, and every dog has a name.
void DogScreen();
