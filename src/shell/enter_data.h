// " Enter Data ": settles a race already in memory, then leads through the race info screen,
// the dog screen and the past-performance pages, and ends with the dog summary.
#pragma once

#include <array>
#include <memory>

#include "fields/objects.h"

void EnterData();

// The table of the race's dogs with each one's most recent race; waits for Enter.
void DogSummary();

// The seven column labels of the summary, built by InitAll and destroyed by DisposeAll.
extern std::array<std::unique_ptr<Label>, 7> SummaryLabels;
void BuildSummaryLabels();
