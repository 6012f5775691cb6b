/*
 * Builds blank records from the schema tables.
 */
#include "race/race.h"

#include "race/schema.h"

namespace race {

RaceHeader BlankRaceInfo() { return BlankRecord(kRaceHeaderSchema); }

PPLine BlankPPLine() { return BlankRecord(kPPLineSchema); }

DogEntry BlankDogEntry() {
  DogEntry dog = BlankRecord(kDogIdentitySchema);
  // The identity schema has no past-performance columns, so the rows are blanked here.
  dog.PP.fill(BlankPPLine());
  return dog;
}

}  // namespace race
