#pragma once
// The design mode's on-screen log: one line of text per ShowLog, newest at the bottom. The
// level-sheet parser writes its error lines here while design mode is on.
//
// It lives in the bottom band between the pan arrows, which the camera keeps free of floors, so
// the level plays as it will ship. The newest lines show; a drag scrolls back through the older.
// Screen rect (canvas pixels, 540×960): kRect below; the design controls take its right column.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "foundation/Singleton.h"
#include "level/LevelParseLog.h"

namespace engine {
class Node;
class UIText;
class UIScrollView;
}  // namespace engine

class LogCanvas : public Singleton<LogCanvas>, public LevelParseLog {
public:
    static constexpr const char* kLineTemplate = "UI/LogLine";
    // The whole design strip (log and controls), top-left corner and size.
    static constexpr engine::Rect kRect{92.f, 850.f, 356.f, 104.f};
    static constexpr float kControlsWidth = 96.f;

    engine::Ref<engine::Node> logTextHolder;
    engine::Ref<engine::UIScrollView> scroll;
    std::string logTextTemplate = kLineTemplate;
    // Lines kept; older ones are removed first.
    size_t maxLines = 60;

    void ShowLog(const std::string& text) override;
    void Clear();
    std::vector<std::string> Lines() const;
    // Lines the log holds, in canvas pixels (tests).
    std::vector<engine::Rect> LineRects() const;

    // Lines laid out before the renderer existed are measured again once it does.
    void LateUpdate() override;

    // Registers the line template; safe to call more than once.
    static void RegisterTemplates();
    // The log panel (hidden until design mode opens) on the canvas.
    static LogCanvas* Build(engine::Node* canvas);

private:
    void Layout();
    std::vector<engine::Ref<engine::UIText>> lines;
    bool measured = false;  // by the renderer's own wrapping
};
