// " Enter Data ": settles a race already in memory, then leads through the race info screen,
// the dog screen and the past-performance pages, and ends with the dog summary.
#pragma once

void EnterData();

// The table of the race's dogs with each one's most recent race; waits for Enter.
void DogSummary();

// The seven column labels of the summary, built by InitAll and destroyed by DisposeAll.
void BuildSummaryLabels();
void DestroySummaryLabels();
