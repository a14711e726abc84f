#pragma once
// The codex popup: the first time a level holds a kind the player has not met, it shows that
// kind's name, a one-line description and an animated preview. What has been introduced is kept
// under "ShowedEnemyInfo" as a compact JSON array of EnemyType numbers, in introduction order.

#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "meta/EnemyInfo.h"

namespace engine {
class UIText;
}
struct LevelData;

class PopupEnemyInfo : public engine::Component {
public:
    // --- editor values ----------------------------------------------------------------
    std::vector<EnemyInfo> enemyInfos;  // look-up order: the first entry covering a kind wins
    engine::Ref<engine::UIText> nameText;
    engine::Ref<engine::UIText> detailText;
    engine::Ref<engine::Node> previewHolder;
    engine::Color enemyColor = engine::Color::Hex(0xFF8A7A);
    engine::Color bonusColor = engine::Color::Hex(0xFFD65C);
    std::vector<EnemyType> useBonusColor;

    // Loads the stored codex once; later calls do nothing.
    void Init();
    // Shows the first occupant kind of the current level (towers, floors, occupants in order)
    // that no introduced entry covers and some entry does. At most one popup per check.
    void CheckToShowNewEnemyInfo();
    // The entry a level would introduce now, without showing it (tools).
    const EnemyInfo* FindNewEnemyInfo(const LevelData& level);
    // The same choice for any list of entries and kinds already met (the campaign checks).
    static const EnemyInfo* NewEnemyInfo(const LevelData& level, const std::vector<EnemyInfo>& infos,
                                         const std::vector<EntityType>& introduced);
    // The first entry of `infos` covering `type`, or null.
    static const EnemyInfo* FindEnemyInfo(const std::vector<EnemyInfo>& infos, EntityType type);
    void Close();

    const std::vector<EnemyType>& ShowedEnemyInfo() const { return showedEnemyInfo; }
    bool IsShown() const;

    // Compact JSON array of numbers: [0,3,12].
    static std::string ToJson(const std::vector<EnemyType>& kinds);
    // Null when the text is not a JSON array of integers.
    static std::optional<std::vector<EnemyType>> Parse(const std::string& text);

    // The popup (hidden) with the shipped entries, under an interface canvas node.
    static PopupEnemyInfo* Build(engine::Node* canvas);

private:
    void Show(const EnemyInfo& info);
    void Save();

    std::vector<EnemyType> showedEnemyInfo;
    std::vector<EntityType> showedEnemyTypes;
    bool inited = false;
};
