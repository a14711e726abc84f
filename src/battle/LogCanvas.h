#pragma once
// The design mode's on-screen log: one line of text per ShowLog, newest at the bottom. The
// level-sheet parser writes its error lines here while design mode is on.

#include <string>
#include <vector>

#include "engine/Object.h"
#include "foundation/Singleton.h"
#include "level/LevelParseLog.h"

namespace engine {
class Node;
class UIText;
}  // namespace engine

class LogCanvas : public Singleton<LogCanvas>, public LevelParseLog {
public:
    static constexpr const char* kLineTemplate = "UI/LogLine";

    engine::Ref<engine::Node> logTextHolder;
    std::string logTextTemplate = kLineTemplate;
    // Lines kept; older ones are removed first.
    size_t maxLines = 60;

    void ShowLog(const std::string& text) override;
    void Clear();
    std::vector<std::string> Lines() const;

    // Registers the line template; safe to call more than once.
    static void RegisterTemplates();
    // The log panel (hidden until design mode opens) on the canvas.
    static LogCanvas* Build(engine::Node* canvas);

private:
    void Layout();
    std::vector<engine::Ref<engine::UIText>> lines;
};
