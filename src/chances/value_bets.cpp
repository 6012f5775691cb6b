#include "chances/value_bets.h"

#include <algorithm>
#include <cmath>

namespace chances {
namespace {

// A compounding bank can outgrow a double over many races; past this its money is counted in
// units this much larger, so the growth, return and drawdown stay figures.
constexpr double kRescaleAbove = 1e150;

// One way of staking as the races go by: its bank, its high, and each race's money, all counted
// in units of e^unit_log_.
class Staker {
 public:
  explicit Staker(double bank) : start_(bank), bank_(bank), high_(bank) {}
  // The bank, and a unit of the money it started with, in the units the staker counts in.
  double bank() const { return bank_; }
  double unit() const { return std::exp(-unit_log_); }

  void Bet(double stake, double unit_return) {
    ++figures_.bets;
    figures_.hits += unit_return > 0 ? 1 : 0;
    race_staked_ += stake;
    race_returned_ += stake * unit_return;
  }
  void EndRace() {
    ++races_;
    bank_ += race_returned_ - race_staked_;
    high_ = std::max(high_, bank_);
    figures_.max_drawdown = std::max(figures_.max_drawdown, (high_ - bank_) / high_);
    figures_.staked += race_staked_;
    figures_.returned += race_returned_;
    money_.insert(money_.end(), {race_staked_, race_returned_});
    race_staked_ = race_returned_ = 0;
    if (bank_ > kRescaleAbove) Rescale();
  }
  Staking Figures() const {
    Staking figures = figures_;
    figures.unit_log = unit_log_;
    figures.final_bank = bank_ * std::exp(unit_log_);
    if (bank_ > 0 && races_ > 0) figures.growth = (std::log(bank_ / start_) + unit_log_) / races_;
    figures.roi_interval = RoiInterval(money_);
    return figures;
  }

 private:
  void Rescale() {
    for (double* money : {&bank_, &high_, &figures_.staked, &figures_.returned}) {
      *money /= kRescaleAbove;
    }
    for (double& money : money_) money /= kRescaleAbove;
    unit_log_ += std::log(kRescaleAbove);
  }

  double start_, bank_, high_;
  double unit_log_ = 0;
  long races_ = 0;
  double race_staked_ = 0, race_returned_ = 0;
  std::vector<double> money_;  // each race's stake and return
  Staking figures_;
};

}  // namespace

std::optional<double> Staking::Roi() const {
  if (!(staked > 0)) return std::nullopt;
  return (returned - staked) / staked;
}

ValueFigures ValueBets(std::span<const ValueRace> races, const ValueOptions& options) {
  Staker flat(options.stakes.bank), kelly(options.stakes.bank);
  std::vector<double> backed;
  for (const ValueRace& race : races) {
    // The odds of the dogs worth a bet; NaN for the others, which Kelly then leaves out.
    backed.assign(race.odds.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t j = 0; j < race.odds.size(); ++j) {
      if (!(race.odds[j] > 0) || !(Edge(race.chances[j], race.odds[j]) > options.edge)) continue;
      backed[j] = race.odds[j];
      flat.Bet(flat.unit(), race.returns[j]);
    }
    const std::vector<double> stakes = KellyStakes(race.chances, backed, options.stakes.kelly);
    const double bank = kelly.bank();
    for (std::size_t j = 0; j < stakes.size(); ++j) {
      if (stakes[j] > 0) kelly.Bet(stakes[j] * bank, race.returns[j]);
    }
    flat.EndRace();
    kelly.EndRace();
  }
  return {options, static_cast<long>(races.size()), flat.Figures(), kelly.Figures()};
}

}  // namespace chances
