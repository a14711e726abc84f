/*
 * Cuts sample texts into wrapping units, one table row per rule, and checks that the zero-width
 * spaces marking allowed breaks never reach drawable text. A helper flattens the units Split
 * returns into plain strings, so a whole cut compares as one vector.
 */
#include "engine/render/LineBreaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::LineBreaks::Split;
using engine::LineBreaks::StripMarks;
using engine::LineBreaks::Unit;

namespace {

// The words of a text, spaces written as "_" and forced breaks as "\n".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    for (const Unit& u : Split(text)) out.push_back(u.kind == Unit::Word ? u.text : u.kind == Unit::Space ? "_" : "\n");
    return out;
}

}  // namespace

TEST(LineBreaks, BreaksOnlyAtMarksPunctuationAndBetweenScripts) {
    // The mark has no visible width, so the rows splice it in by name. Between "あと" and "3勝" it
    // parts two words, but before "…" or a small kana it must be dropped without a break.
    const std::string zw = "\u200B";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"latin at spaces", "Free skin: 1 of 5", {"Free", "_", "skin:", "_", "1", "_", "of", "_", "5"}},
        {"an unmarked phrase stays whole", "動画を見てこのヒーローを使おう", {"動画を見てこのヒーローを使おう"}},
        {"at the translator's marks", "無料スキンまで" + zw + "あと" + zw + "3勝", {"無料スキンまで", "あと", "3勝"}},
        {"after closing punctuation", "訪れると反撃する。相手より強ければ倒せる", {"訪れると反撃する。", "相手より強ければ倒せる"}},
        {"before an opening bracket", "第1章「草原」へ", {"第1章", "「草原」", "へ"}},
        {"where Japanese meets latin letters", "Talvex Labのゲーム", {"Talvex", "_", "Lab", "のゲーム"}},
        {"digits belong to their word", "第12章", {"第12章"}},
        {"a closing mark after a mark stays with its word", "読み込み中" + zw + "…", {"読み込み中…"}},
        {"a small kana never starts a line", "ちょっと" + zw + "っ", {"ちょっとっ"}},
        {"forced breaks", "新しい塔は\n近日公開！", {"新しい塔は", "\n", "近日公開！"}},
        {"marks alone make no word", zw + zw, {}},
    };
    // A failed row prints its own description and the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(Words(c.text), c.words) << c.what;
}

TEST(LineBreaks, MarksAreNeverPartOfWhatIsDrawn) {
    EXPECT_EQ(StripMarks("新しい\u200Bスキン：\u200B{0}！"), "新しいスキン：{0}！");
    EXPECT_EQ(StripMarks("plain"), "plain");
    // Split has to drop marks by itself, including one right after a space, where it parts no two
    // words.
    for (const Unit& u : Split("あ\u200Bい \u200Bう")) EXPECT_EQ(u.text.find("\u200B"), std::string::npos);
}
