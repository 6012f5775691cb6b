#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

#include "base/number_text.h"
#include "cards/card_reader.h"
#include "chances/card_table.h"
#include "chances/model_file.h"
#include "chances/race_prediction.h"
#include "commands/commands.h"
#include "commands/error_lines.h"
#include "commands/held_output.h"
#include "commands/prediction_block.h"
#include "commands/picks_json.h"
#include "handicap/categories.h"
#include "handicap/category_figures.h"
#include "handicap/final_scores.h"
#include "handicap/printout.h"
#include "reports/bets.h"
#include "files/runtime_error.h"
#include "race/schema.h"
#include "tracks/track_records.h"

namespace commands {
namespace {

using nlohmann::json;

// The shape of predict's JSON: a new version where a field changes or goes.
constexpr int kJsonVersion = 1;

// A figure as the screens show it, as a JSON number: the value its two decimals write.
double Shown(double value) { return std::stod(handicap::FigureText(value, 0)); }

// A category's label as a JSON key: "LenGn" is len_gn, "Win %" win_pct.
std::string KeyOf(std::string_view label) {
  std::string key;
  for (const char c : label) {
    if (c >= 'A' && c <= 'Z') {
      if (!key.empty() && key.back() != '_') key += '_';
      key += static_cast<char>(c - 'A' + 'a');
    } else if (c == '%') {
      key += "pct";
    } else if (c == ' ') {
      key += '_';
    } else {
      key += c;
    }
  }
  return key;
}

// A header text as JSON: the numbers (race number, distance, record) as numbers.
json HeaderValue(const race::Column<race::RaceHeader>& column, const race::RaceHeader& header) {
  const std::string_view text = column.get(header);
  switch (column.kind) {
    case KindDigits:
      return IntegerValue(text);
    case KindDecimal2:
    case KindDecimal1:
      return DecimalValue(text);
    default:
      return std::string(text);
  }
}

// The race header's texts by their card names, and the race's results.
json RaceJson(const cards::CardRace& card, const handicap::CategoryFigures& figures,
              const handicap::DogScoreTable& scores, const handicap::Ranking& ranking,
              const handicap::BetPicks& picks, const chances::RacePrediction* prediction) {
  const race::Race& race = card.race;
  json object = json::object();
  object["race"] = card.name;
  for (const race::Column<race::RaceHeader>& column : race::kRaceHeaderSchema) {
    if (!column.card_name.empty()) {
      object[std::string(column.card_name)] = HeaderValue(column, race.Header);
    }
  }
  json dogs = json::array();
  for (int slot = 1; slot <= race.DogCount; ++slot) {
    json dog = {{"post", cards::PostNumber(race.Dogs[slot].Post)},
                {"name", race.Dogs[slot].Name.str()}};
    if (card.odds[slot] > 0) dog["odds"] = card.odds[slot] / 100.0;
    json figure = json::object();
    json points = json::object();
    for (const handicap::Category& category : handicap::kCategories) {
      figure[KeyOf(category.label)] = Shown(figures.Dogs[slot].*category.figure);
      points[KeyOf(category.label)] = Shown(scores[slot].*category.points);
    }
    dog["figures"] = figure;
    dog["points"] = points;
    dog["final_score"] = Shown(scores[slot].FinalScore);
    dog["score_exact"] = scores[slot].FinalScore;
    if (prediction) AddDogPrediction(dog, prediction->dogs[slot - 1]);
    dogs.push_back(dog);
  }
  object["dogs"] = dogs;
  json places = json::array();
  for (int place = 1; place <= race.DogCount; ++place) {
    places.push_back({{"post", cards::PostNumber(ranking[place].Post)},
                      {"name", ranking[place].Name.str()},
                      {"score", Shown(ranking[place].Score)}});
  }
  object["ranking"] = places;
  object["picks"] = PicksJson(picks);
  object["lines_rated"] = figures.LinesRated;
  if (prediction) AddRacePrediction(object, race, *prediction);
  return object;
}

// Rates races on one thread: it reads each track's record once, into its own memory. With a
// model, each race's chances too.
class RaceRating {
 public:
  RaceRating(files::FileSystem& file_system, const CommandOptions& options,
             const chances::Model* model)
      : files_(file_system, options.dir),
        tracks_(files_, tracks::TrackRecords::Reading::kOnce),
        json_(options.json),
        model_(model),
        stakes_{options.kelly, options.bank} {}

  void Rate(const cards::CardRace& card, std::string& out) const {
    // A card of dogs has no race to rate.
    if (!card.race_columns) return;
    const race::Race& race = card.race;
    const handicap::CategoryFigures figures = handicap::ComputeCategoryFigures(race, tracks_);
    const handicap::DogScoreTable scores = handicap::ComputeFinalScores(race, figures.Dogs);
    const handicap::Ranking ranking = handicap::RankDogs(race, scores);
    const handicap::BetPicks picks = handicap::ChooseBets(race, ranking);
    std::optional<chances::RacePrediction> prediction;
    if (model_) {
      prediction = chances::PredictRace(*model_, chances::FeaturesOfRace(race, tracks_, scores),
                                        chances::OddsOf(card, race), stakes_);
    }
    if (json_) {
      // One element of the array, each followed by a comma that the end takes back.
      out += RaceJson(card, figures, scores, ranking, picks, prediction ? &*prediction : nullptr)
                 .dump();
      out += ',';
    } else {
      out += handicap::PrintoutText(race, handicap::RaceHeaderLine(race.Header), ranking, picks);
      if (prediction) out += PredictionBlock(race, *prediction, stakes_);
    }
  }

 private:
  files::DataDirectory files_;
  tracks::TrackRecords tracks_;
  bool json_;
  const chances::Model* model_;
  chances::StakeOptions stakes_;
};

// A batch's printouts, made on its reading thread, and added to the whole text in card order.
// Predict writes no file: each batch reads what it needs of the data directory itself.
class Printouts : public cards::BatchWork {
 public:
  Printouts(files::FileSystem& file_system, const CommandOptions& options,
            const chances::Model* model, HeldOutput& out)
      : rating_(file_system, options, model), out_(out) {}
  void Race(const cards::CardRace& race) override { rating_.Rate(race, text_); }
  void Deliver() override {
    out_.Append(text_);
    text_.clear();
  }

 private:
  const RaceRating rating_;
  HeldOutput& out_;
  std::string text_;
};

int Predict(const CommandOptions& options, files::FileSystem& file_system,
            const CommandStreams& streams) {
  std::optional<chances::Model> model;
  if (!options.model.empty()) {
    if (!(options.bank > 0)) {
      streams.err << kProgram << ": --bank: must be above 0\nTry '" << kProgram
                  << " predict --help'.\n";
      return 2;
    }
    try {
      model = chances::ReadModelFile(options.model);
    } catch (const chances::ModelFileError& error) {
      streams.err << kProgram << ": " << error.what() << '\n';
      return 1;
    }
  }
  cards::RefusalReport report(options.card == "-" ? "-" : options.card);
  // Written only once the whole card is known to be good.
  HeldOutput text;
  cards::CardWork work;
  work.batch_work = [&] {
    return std::make_unique<Printouts>(file_system, options, model ? &*model : nullptr, text);
  };
  cards::CardReading reading;
  reading.file_system = &file_system;
  const cards::CardSummary summary =
      cards::ReadCard(options.card, report, options.cp437_of, work, {}, reading);
  if (!summary.race_columns && summary.dogs > 0) {
    report.Add({0, "", "", "a card of dogs (no race column) has no race to predict"});
  }
  if (!report.empty()) {
    report.Write(streams.err);
    return 1;
  }
  // Each race's JSON is followed by a comma, which the last one does without.
  if (options.json) streams.out << "{\"version\":" << kJsonVersion << ",\"races\":[";
  if (!text.WriteTo(streams.out, options.json && !text.empty() ? 1 : 0)) {
    streams.out.setstate(std::ios::badbit);  // said as output that cannot be written
  }
  if (options.json) streams.out << "]}\n";
  streams.out.flush();
  return streams.out ? 0 : 1;
}

}  // namespace

int RunPredict(const CommandOptions& options, files::FileSystem& file_system,
               const CommandStreams& streams) {
  return RunSayingRuntimeErrors(Predict, options, file_system, streams);
}

}  // namespace commands
