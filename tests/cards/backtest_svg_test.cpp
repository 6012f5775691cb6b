// The backtest's chart: well-formed XML with a point for each margin band that has races and a
// path of running profit for each bet; and the margin bands' edges.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>

#include <memory>
#include <string>

#include "reports/backtest.h"
#include "reports/backtest_report.h"

namespace {

using reports::Backtest;
using reports::RaceAdvice;
using cards::RaceResult;

// Five dogs, the top pick post 1, keyed and boxed 1-2-3-4, with the margin given.
RaceAdvice Advice(double margin) {
  RaceAdvice advice;
  advice.dogs = 5;
  advice.top = 1;
  advice.margin = margin;
  advice.keyed = true;
  advice.box = {1, 2, 3, 4};
  advice.trifecta_boxed = true;
  return advice;
}

RaceResult Result(int first, int second, int third) {
  RaceResult result;
  result.first = first;
  result.second = second;
  result.third = third;
  for (auto& payoff : result.payoff) payoff = 10.0;
  return result;
}

using Found = std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)>;

Found Find(xmlXPathContext* context, const char* path) {
  return Found(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), context),
               xmlXPathFreeObject);
}

long Count(xmlXPathContext* context, const char* path) {
  const Found found = Find(context, path);
  return found && found->nodesetval ? found->nodesetval->nodeNr : -1;
}

// The attribute of the first element found.
std::string Attribute(xmlXPathContext* context, const char* path, const char* name) {
  const Found found = Find(context, path);
  if (!found || !found->nodesetval || found->nodesetval->nodeNr == 0) return "";
  xmlChar* value = xmlGetProp(found->nodesetval->nodeTab[0], reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

TEST(BacktestSvg, ParsesWithAPointPerBandAndAPathPerBet) {
  Backtest backtest;
  // The bands' lower edges belong to them: 10 is in 10-25, 25 in 25-50, 50 in 50+.
  backtest.Add(Advice(9.99), Result(1, 2, 3));
  backtest.Add(Advice(10), Result(5, 1, 2));
  backtest.Add(Advice(25), Result(2, 1, 3));
  backtest.Add(Advice(50), Result(1, 5, 2));
  backtest.Add(Advice(400), Result(3, 4, 5));
  const reports::BacktestFigures& figures = backtest.figures();
  const long band_races[] = {1, 1, 1, 2};
  for (std::size_t band = 0; band < 4; ++band) {
    EXPECT_EQ(figures.margins[band].races, band_races[band]) << reports::kMarginBandNames[band];
  }
  EXPECT_EQ(figures.margins[3].hits, 1);
  // The running profit of the top pick: +8, -2, -2, +8, -2 from 0.
  EXPECT_EQ(figures.bets[0].running_profit, (std::vector<double>{8, 6, 4, 12, 10}));

  const std::string svg = reports::BacktestSvg(figures);
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
      xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "chart.svg", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  ASSERT_NE(doc, nullptr) << svg;
  const std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(
      xmlXPathNewContext(doc.get()), xmlXPathFreeContext);
  xmlXPathRegisterNs(context.get(), reinterpret_cast<const xmlChar*>("s"),
                     reinterpret_cast<const xmlChar*>("http://www.w3.org/2000/svg"));
  EXPECT_EQ(Count(context.get(), "/s:svg"), 1);
  EXPECT_EQ(Count(context.get(), "//s:circle[@class='band']"), 4);
  EXPECT_EQ(Count(context.get(), "//s:line[@class='baseline']"), 4);
  EXPECT_EQ(Count(context.get(), "//s:line[@class='interval']"), 4);
  EXPECT_EQ(Count(context.get(), "//s:path[@class='profit']"), 6);
  // Six moves along the top pick's path: the start and each of its five races.
  EXPECT_EQ(Count(context.get(), "//s:path[@data-bet='top_pick']"), 1);
  const std::string d = Attribute(context.get(), "//s:path[@data-bet='top_pick']", "d");
  EXPECT_EQ(std::count(d.begin(), d.end(), 'L'), 5) << d;
  for (const char* label : {"final-score margin (points)", "win rate", "races with a pay-off",
                            "profit (units)"}) {
    EXPECT_NE(svg.find(std::string(">") + label + "<"), std::string::npos) << label;
  }
}

}  // namespace
