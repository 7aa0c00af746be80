// Phrase boundaries of the model on whole sentences and on single scores.

#include "phrase/phrase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/format_test_util.h"
#include "sjis/sjis.h"

namespace {

using format_test::sj;
using format_test::u8;

std::vector<uint16_t> codes_of(const std::string& sjis) {
  std::vector<uint16_t> codes;
  for (size_t p = 0; p < sjis.size();) {
    SjChar ch = sj_char_at(sjis, p, false);
    codes.push_back(ch.code);
    p += ch.len;
  }
  return codes;
}

// The UTF-8 text with "|" at every phrase boundary.
std::string segmented(const std::string& utf8) {
  const std::string sjis = sj(utf8);
  const std::vector<uint16_t> codes = codes_of(sjis);
  std::string out;
  size_t p = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0 && is_phrase_boundary(codes, i)) out += '|';
    const size_t len = codes[i] >= 0x100 ? 2 : 1;
    out += sjis.substr(p, len);
    p += len;
  }
  return u8(out);
}

// The phrases below are those the model's own package gives for the same
// sentences (its documentation's examples first, then sentences of the
// corpus of technical prose).
TEST(PhraseBoundaries, SentencesSplitIntoPhrases) {
  const char* cases[] = {
      "今日は|天気です。",
      "本日は|晴天です。",
      "私は|東京へ|行きます。",
      "データを|読み込む",
      "\"/root\" とは|混同しないで|下さい。",
      "これとは|別の|方法で、|例えば|仮想ターミナル3と|いう|今とは|違う|仮想ターミナルへの|変更が|"
      "コマンドラインから|出来ます。",
      "パーミッションとは|ディレクトリー内の|ファイルへの|読出しを|許可するのみならず、|サイズや|"
      "変更時間のような|アトリビュート閲覧を|許可します。",
  };
  for (const char* c : cases) {
    std::string plain;
    for (const char* q = c; *q; ++q)
      if (*q != '|') plain += *q;
    EXPECT_EQ(segmented(plain), c);
  }
}

TEST(PhraseBoundaries, ScoreIsTwiceTheFeaturesPresentLessTheModelTotal) {
  // は|い: only UW3 は (4653), UW4 い (-1550) and BW2 はい (-834) are
  // present; the scores of the whole model add up to 3224.
  const std::vector<uint16_t> hai = codes_of(sj("はい"));
  EXPECT_EQ(phrase_score(hai, 1), 2 * (4653 - 1550 - 834) - 3224);
  EXPECT_TRUE(is_phrase_boundary(hai, 1));
}

TEST(PhraseBoundaries, NoScoreOutsideTheText) {
  const std::vector<uint16_t> t = codes_of(sj("今日は"));
  EXPECT_EQ(phrase_score(t, 0), kNoPhraseBoundary);
  EXPECT_EQ(phrase_score(t, 3), kNoPhraseBoundary);
  EXPECT_EQ(phrase_score({}, 0), kNoPhraseBoundary);
}

TEST(PhraseBoundaries, HalfWidthKatakanaCountAsTheirFullWidthForms) {
  // ﾃﾞｰﾀを読み込む is データを読み込む with the kana in half width: the same
  // scores, position by position, once ﾃﾞ is taken as one character.
  const std::vector<uint16_t> half = codes_of(sj("ﾃﾞｰﾀを読み込む"));
  const std::vector<uint16_t> full = codes_of(sj("データを読み込む"));
  ASSERT_EQ(half.size(), full.size() + 1);
  for (size_t i = 2; i < half.size(); ++i)
    EXPECT_EQ(phrase_score(half, i), phrase_score(full, i - 1)) << i;
  EXPECT_EQ(segmented("ﾃﾞｰﾀを読み込む"), "ﾃﾞｰﾀを|読み込む");
  EXPECT_EQ(segmented("ｺﾝﾋﾟｭｰﾀｰを使う"), "ｺﾝﾋﾟｭｰﾀｰを|使う");
}

TEST(PhraseBoundaries, NeverBetweenAKanaAndItsVoicedMark) {
  const std::vector<uint16_t> t = codes_of(sj("ﾃﾞ"));
  EXPECT_EQ(phrase_score(t, 1), kNoPhraseBoundary);
  // A mark after a character it does not combine with is a character.
  const std::vector<uint16_t> lone = codes_of(sj("をﾞ"));
  EXPECT_NE(phrase_score(lone, 1), kNoPhraseBoundary);
}

}  // namespace
