/*
 * Runs one race through the handicap engine, from category figures to scores, ranking and bets,
 * then restates the outcome by post. The ranking is read at places 1 and 2, so the race needs at
 * least two dogs.
 */
#include "commands/race_rating.h"

#include "handicap/category_figures.h"

namespace commands {

RatedRace RateRace(const cards::CardRace& card, const race::Race& race,
                   const tracks::TrackRecords& tracks) {
  const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(race, tracks);
  const handicap::DogScoreTable scores = handicap::ComputeFinalScores(race, figures.Dogs);
  const handicap::Ranking ranking = handicap::RankDogs(race, scores);
  RatedRace rated{{}, handicap::ChooseBets(race, ranking), scores};
  reports::RaceAdvice& advice = rated.advice;
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    const int post = cards::PostNumber(race.Dogs[slot].Post);
    advice.posts.push_back(post);
    // The card's odds by the dog's slot there.
    std::int32_t odds = 0;
    // Slots in the two races differ once a scratched dog is left out, so the post is the link
    // between them. Odds stay 0 when no post matches.
    for (int at = 1; at <= card.race.DogCount; ++at) {
      if (cards::PostNumber(card.race.Dogs[at].Post) == post) odds = card.odds[at];
    }
    advice.odds.push_back(odds);
  }
  advice.top = cards::PostNumber(ranking[1].Post);
  advice.margin = ranking[1].Score - ranking[2].Score;
  advice.keyed = rated.picks.QuinielaKey != handicap::kNoBet;
  if (rated.picks.QuinielaBox != handicap::kNoBet)
    advice.box = reports::PickedPosts(rated.picks.QuinielaBox);
  advice.trifecta_boxed = rated.picks.TrifectaBox != handicap::kNoBet;
  return rated;
}

}  // namespace commands
