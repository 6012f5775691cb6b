// The backtest's chart, parsed as XML: a point for each margin band that has races and a path of
// running profit for each bet with money, drawn against the race number; every label inside the
// picture, the legends clear of what is drawn, the profit axis labelled through 0, and a panel
// with nothing to show left out.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reports/backtest.h"
#include "reports/backtest_report.h"

namespace {

using cards::RaceResult;
using reports::Backtest;
using reports::RaceAdvice;

// Five dogs, the top pick post 1, keyed and boxed 1-2-3-4, with the margin given.
RaceAdvice Advice(double margin, bool keyed = true) {
  RaceAdvice advice;
  advice.posts = {1, 2, 3, 4, 5};
  advice.top = 1;
  advice.margin = margin;
  advice.keyed = keyed;
  advice.box = {1, 2, 3, 4};
  advice.trifecta_boxed = true;
  return advice;
}

RaceResult Result(int first, int second, int third, double payoff = 10.0) {
  RaceResult result;
  result.finish[0] = {{first, 0}, 1};
  result.finish[1] = {{second, 0}, 1};
  result.finish[2] = {{third, 0}, 1};
  for (auto& payoffs : result.payoffs) payoffs = {payoff};
  return result;
}

struct Svg {
  explicit Svg(const std::string& text)
      : doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "chart.svg", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
            xmlFreeDoc),
        context(doc ? xmlXPathNewContext(doc.get()) : nullptr, xmlXPathFreeContext) {
    if (context) {
      xmlXPathRegisterNs(context.get(), reinterpret_cast<const xmlChar*>("s"),
                         reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/svg"));
    }
  }

  std::vector<xmlNode*> Nodes(const char* path) const {
    std::vector<xmlNode*> nodes;
    const std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> found(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context.get()),
        xmlXPathFreeObject);
    if (found && found->nodesetval) {
      for (int i = 0; i < found->nodesetval->nodeNr; ++i)
        nodes.push_back(found->nodesetval->nodeTab[i]);
    }
    return nodes;
  }
  long Count(const char* path) const { return static_cast<long>(Nodes(path).size()); }

  static std::string Attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
  }
  static double Number(xmlNode* node, const char* name) {
    const std::string text = Attribute(node, name);
    return text.empty() ? 0 : std::stod(text);
  }
  static std::string Content(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    std::string text = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return text;
  }

  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc;
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context;
};

struct Box {
  double left, top, right, bottom;
  bool Holds(double x, double y) const {
    return x >= left && x <= right && y >= top && y <= bottom;
  }
};

// Where a label's characters lie, each reckoned 0.6 of the font's size wide (wider than a
// sans-serif digit or small letter), 0.8 of it above the baseline and 0.25 below; a label turned
// by rotate(-90 x y) about its own anchor stands upright.
Box TextBox(xmlNode* text) {
  const double size = Svg::Number(text, "font-size");
  const double width = 0.6 * size * static_cast<double>(Svg::Content(text).size());
  const double x = Svg::Number(text, "x");
  const double y = Svg::Number(text, "y");
  const std::string anchor = Svg::Attribute(text, "text-anchor");
  const double start = anchor == "end" ? -width : anchor == "middle" ? -width / 2 : 0;
  if (Svg::Attribute(text, "transform").starts_with("rotate(-90")) {
    return {x - 0.8 * size, y - start - width, x + 0.25 * size, y - start};
  }
  return {x + start, y - 0.8 * size, x + start + width, y + 0.25 * size};
}

// The points of a path of moves and straight lines.
std::vector<std::pair<double, double>> PathPoints(const std::string& d) {
  std::vector<std::pair<double, double>> points;
  std::istringstream in(d);
  std::string command;
  double x = 0, y = 0;
  while (in >> command >> x >> y) points.emplace_back(x, y);
  return points;
}

// The picture's view box.
Box ViewBox(const Svg& svg) {
  const std::vector<xmlNode*> root = svg.Nodes("/s:svg");
  EXPECT_EQ(root.size(), 1u);
  double x = 0, y = 0, w = 0, h = 0;
  std::sscanf(Svg::Attribute(root.at(0), "viewBox").c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h);
  return {x, y, x + w, y + h};
}

void ExpectLabelsInside(const Svg& svg) {
  const Box view = ViewBox(svg);
  for (xmlNode* text : svg.Nodes("//s:text")) {
    const Box box = TextBox(text);
    EXPECT_TRUE(box.left >= view.left && box.right <= view.right && box.top >= view.top &&
                box.bottom <= view.bottom)
        << "'" << Svg::Content(text) << "' at " << box.left << "," << box.top << " to " << box.right
        << "," << box.bottom;
  }
}

void ExpectLegendsClear(const Svg& svg) {
  const std::vector<xmlNode*> legends = svg.Nodes("//s:rect[@class='legend']");
  ASSERT_FALSE(legends.empty());
  std::vector<std::pair<double, double>> drawn;
  for (xmlNode* path : svg.Nodes("//s:path")) {
    for (const auto& point : PathPoints(Svg::Attribute(path, "d"))) drawn.push_back(point);
  }
  for (xmlNode* point : svg.Nodes("//s:circle[@class='band']")) {
    drawn.emplace_back(Svg::Number(point, "cx"), Svg::Number(point, "cy"));
  }
  for (xmlNode* line : svg.Nodes("//s:line[@class='baseline' or @class='interval']")) {
    drawn.emplace_back(Svg::Number(line, "x1"), Svg::Number(line, "y1"));
    drawn.emplace_back(Svg::Number(line, "x2"), Svg::Number(line, "y2"));
  }
  ASSERT_FALSE(drawn.empty());
  for (xmlNode* legend : legends) {
    const double x = Svg::Number(legend, "x");
    const double y = Svg::Number(legend, "y");
    const Box box{x, y, x + Svg::Number(legend, "width"), y + Svg::Number(legend, "height")};
    for (const auto& [px, py] : drawn) {
      EXPECT_FALSE(box.Holds(px, py)) << "a point at " << px << "," << py << " under a legend";
    }
  }
}

TEST(BacktestSvg, ParsesWithAPointPerBandAndAPathPerBetWithMoney) {
  Backtest backtest;
  // The bands' lower edges belong to them: 10 is in 10-25, 25 in 25-50, 50 in 50+.
  backtest.Add(Advice(9.99), Result(1, 2, 3));
  backtest.Add(Advice(10), Result(5, 1, 2));
  backtest.Add(Advice(25), Result(2, 1, 3));
  backtest.Add(Advice(50), Result(1, 5, 2));
  backtest.Add(Advice(400), Result(3, 4, 5));
  const reports::BacktestFigures& figures = backtest.Finish();
  const long band_races[] = {1, 1, 1, 2};
  for (std::size_t band = 0; band < 4; ++band) {
    EXPECT_EQ(figures.margins[band].races, band_races[band]) << reports::kMarginBandNames[band];
  }
  EXPECT_EQ(figures.margins[3].hits, 1);
  // The top pick's money: +8, -2, -2, +8, -2, in races 1 to 5.
  std::vector<double> profits;
  for (const reports::RaceMoney& race : figures.bets[0].money) {
    profits.push_back(race.returned - race.cost);
    EXPECT_EQ(race.race, static_cast<long>(profits.size()));
  }
  EXPECT_EQ(profits, (std::vector<double>{8, -2, -2, 8, -2}));

  const std::string text = reports::BacktestSvg(figures);
  const Svg svg(text);
  ASSERT_NE(svg.doc, nullptr) << text;
  EXPECT_EQ(svg.Count("//s:circle[@class='band']"), 4);
  EXPECT_EQ(svg.Count("//s:line[@class='baseline']"), 4);
  EXPECT_EQ(svg.Count("//s:line[@class='interval']"), 4);
  // The favourite has no odds to name it: no money, no path.
  EXPECT_EQ(svg.Count("//s:path[@class='profit']"), 6);
  EXPECT_EQ(svg.Count("//s:path[@data-bet='favourite']"), 0);
  // Six moves along the top pick's path: the start and each of its five races.
  const std::vector<xmlNode*> top = svg.Nodes("//s:path[@data-bet='top_pick']");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(PathPoints(Svg::Attribute(top[0], "d")).size(), 6u);
  for (const char* label : {"final-score margin (points)", "win rate", "profit (units)"}) {
    EXPECT_NE(text.find(std::string(">") + label + "<"), std::string::npos) << label;
  }
  ExpectLabelsInside(svg);
  ExpectLegendsClear(svg);
}

// 400 races: the top pick wins 1,000,000 in race 7 and loses the rest; the keys are made only
// in the second half and always lose.
TEST(BacktestSvg, ProfitAgainstTheRaceNumberThroughZeroWithEveryLabelInside) {
  Backtest backtest;
  for (int race = 1; race <= 400; ++race) {
    const bool keyed = race > 200;
    backtest.Add(Advice(400, keyed), race == 7 ? Result(1, 5, 2, 1000000) : Result(5, 4, 3));
  }
  const std::string text = reports::BacktestSvg(backtest.Finish());
  const Svg svg(text);
  ASSERT_NE(svg.doc, nullptr) << text;
  ExpectLabelsInside(svg);
  ExpectLegendsClear(svg);

  // The profit axis's ticks run through 0 and cover the lowest and highest profit.
  std::vector<double> ticks;
  for (xmlNode* label : svg.Nodes("//s:text[@text-anchor='end']")) {
    if (Svg::Number(label, "y") > 280) ticks.push_back(std::stod(Svg::Content(label)));
  }
  ASSERT_FALSE(ticks.empty());
  EXPECT_NE(std::find(ticks.begin(), ticks.end(), 0.0), ticks.end());
  EXPECT_GE(*std::max_element(ticks.begin(), ticks.end()), 1000000 - 2 * 7);
  // The trifecta box's 24 tickets lose 48 every race.
  EXPECT_LE(*std::min_element(ticks.begin(), ticks.end()), -400 * 48);

  // Each path is drawn against the race number: the top pick's and the key's last points stand
  // at the same x, and the key's first race (201) about halfway along.
  const auto points = [&](const char* bet) {
    const auto found = svg.Nodes((std::string("//s:path[@data-bet='") + bet + "']").c_str());
    EXPECT_EQ(found.size(), 1u) << bet;
    return found.empty() ? std::vector<std::pair<double, double>>{}
                         : PathPoints(Svg::Attribute(found[0], "d"));
  };
  const auto top = points("top_pick");
  const auto key = points("quiniela_key");
  ASSERT_EQ(top.size(), 401u);
  ASSERT_EQ(key.size(), 201u);
  EXPECT_DOUBLE_EQ(top.back().first, key.back().first);
  const double start = top.front().first;
  const double span = top.back().first - start;
  EXPECT_NEAR((key[1].first - start) / span, 201.0 / 400, 0.01);
}

TEST(BacktestSvg, APanelWithNothingToShowIsLeftOut) {
  Backtest without_money;
  RaceResult unpaid = Result(1, 2, 3);
  for (auto& payoffs : unpaid.payoffs) payoffs.clear();
  without_money.Add(Advice(30), unpaid);
  const std::string text = reports::BacktestSvg(without_money.Finish());
  const Svg svg(text);
  ASSERT_NE(svg.doc, nullptr) << text;
  EXPECT_EQ(svg.Count("//s:path"), 0);
  EXPECT_EQ(svg.Count("//s:rect[@class='legend']"), 1) << "the margin panel's legend only";
  EXPECT_EQ(text.find("Running profit"), std::string::npos);
  EXPECT_EQ(ViewBox(svg).bottom, 280);
  ExpectLabelsInside(svg);

  Backtest empty;
  const Svg none(reports::BacktestSvg(empty.Finish()));
  ASSERT_NE(none.doc, nullptr);
  EXPECT_EQ(none.Count("//s:rect[@class='legend']"), 0);
  EXPECT_EQ(none.Count("//s:text"), 1);
  ExpectLabelsInside(none);
}

}  // namespace
