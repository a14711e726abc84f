/*
 * Introduces each codex kind once, when a level first brings one of its entities.
 * CheckToShowNewEnemyInfo searches the current level for an occupant not yet introduced, and Show
 * fills the popup, opens it and records the kind. Two lists go together: showedEnemyInfo holds the
 * kinds and is what gets stored, while showedEnemyTypes holds the entity types those kinds cover
 * and is rebuilt from it by Init. Init has to run before either list is used for a search, and
 * after enemyInfos is filled.
 */
#include "meta/PopupEnemyInfo.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ui/UIName.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Prefabs.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"
#include "foundation/GameConstant.h"
#include "foundation/PPrefWrapper.h"
#include "foundation/Utils.h"
#include "level/LevelController.h"
#include "engine/Localization.h"
#include "meta/codex/EnemyCodex.h"
#include "presentation/UiStyle.h"

using engine::Node;

namespace {
constexpr const char* kKey = GameConstant::PPrefKey::ShowedEnemyInfo;

// Reuses the label's LocalizedText when there is one, so showing a second entry changes the key
// instead of stacking another component on the node.
void SetPhrase(engine::UIText* label, const std::string& key) {
    if (!label) return;
    auto* phrase = label->GetNode()->GetComponent<engine::LocalizedText>();
    if (!phrase) phrase = label->GetNode()->AddComponent<engine::LocalizedText>();
    phrase->SetKey(key);
}

template <class T> bool Contains(const std::vector<T>& list, T value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
}  // namespace

void PopupEnemyInfo::Init() {
    if (inited) return;
    showedEnemyTypes.clear();
    showedEnemyInfo.clear();
    if (PPrefWrapper::HasKey(kKey)) {
        std::string text = PPrefWrapper::GetString(kKey);
        if (auto parsed = Parse(text)) {
            showedEnemyInfo = std::move(*parsed);
        } else {
            // Broken text: every kind is new again; the next introduction writes a sound list.
            engine::Log::Warning("Stored ShowedEnemyInfo is not a JSON array of numbers: '{}'", text);
        }
    }
    // Expands the stored kinds into entity types. A number that no entry knows adds no types but
    // stays in showedEnemyInfo, so the next Save writes it back.
    for (EnemyType kind : showedEnemyInfo)
        for (const EnemyInfo& info : enemyInfos)
            if (info.enemyType == kind) {
                showedEnemyTypes.insert(showedEnemyTypes.end(), info.entityTypes.begin(), info.entityTypes.end());
                break;
            }
    // Set after broken text too, so the stored value is read and warned about once per popup.
    inited = true;
}

// The first entry listing the type wins, so the order of the entries matters if two of them share
// a type.
const EnemyInfo* PopupEnemyInfo::FindEnemyInfo(const std::vector<EnemyInfo>& infos, EntityType type) {
    for (const EnemyInfo& info : infos)
        if (Contains(info.entityTypes, type)) return &info;
    return nullptr;
}

const EnemyInfo* PopupEnemyInfo::FindNewEnemyInfo(const LevelData& level) {
    Init();
    return NewEnemyInfo(level, enemyInfos, showedEnemyTypes);
}

// Walks towers from the nearest outwards, floors from the top down and occupants in fight order,
// and returns the first new entry. A level with two new kinds yields one per call; the second is
// found once the first has been recorded.
const EnemyInfo* PopupEnemyInfo::NewEnemyInfo(const LevelData& level, const std::vector<EnemyInfo>& infos,
                                              const std::vector<EntityType>& introduced) {
    for (const EnemyTowerData& tower : level.enemyTowerDatas)
        for (const FloorData& floor : tower.floorDatas)
            for (const EntityData& occupant : floor.enemyDatas) {
                if (Contains(introduced, occupant.type)) continue;
                // An occupant without a codex entry does not end the search; the walk goes on to
                // the next one.
                if (const EnemyInfo* info = FindEnemyInfo(infos, occupant.type)) return info;
            }
    return nullptr;
}

void PopupEnemyInfo::CheckToShowNewEnemyInfo() {
    Init();
    LevelController* lc = LevelController::Instance();
    const LevelData* level = lc ? lc->GetCurrentLevelData() : nullptr;
    // Null when there is no controller or the current level lies outside the list, as it does past
    // the last level; nothing is introduced then.
    if (!level) return;
    if (const EnemyInfo* info = FindNewEnemyInfo(*level)) Show(*info);
}

void PopupEnemyInfo::Show(const EnemyInfo& info) {
    EnemyInfo entry = info;  // Show may be handed an element of enemyInfos; keep our own copy
    // The labels follow the language while the popup is open.
    SetPhrase(nameText.Get(), EnemyNameKey(entry.enemyType));
    SetPhrase(detailText.Get(), EnemyDetailKey(entry.enemyType));
    if (Node* holder = previewHolder.Get()) {
        // The popup is reused, so the preview of the entry shown before has to go first.
        Utils::DestroyAllChild(holder);
        if (!entry.previewTemplate.empty()) engine::Prefabs::Instantiate(entry.previewTemplate, holder);
    }
    GetNode()->SetActive(true);
    if (auto* label = nameText.Get()) label->color = Contains(useBonusColor, entry.enemyType) ? bonusColor : enemyColor;
    // A kind shown again still opens the popup, but it is neither listed twice nor saved again.
    if (Contains(showedEnemyInfo, entry.enemyType)) return;
    showedEnemyInfo.push_back(entry.enemyType);
    // Every type of the entry counts as introduced, not just the one met, so a stronger variant of
    // the same kind will not open the popup later.
    showedEnemyTypes.insert(showedEnemyTypes.end(), entry.entityTypes.begin(), entry.entityTypes.end());
    Save();
}

void PopupEnemyInfo::Save() { PPrefWrapper::SetString(kKey, ToJson(showedEnemyInfo)); }

void PopupEnemyInfo::Close() { GetNode()->SetActive(false); }

bool PopupEnemyInfo::IsShown() const { return GetNode()->ActiveInHierarchy(); }

// Writes the numeric values, not the names: SWORD and DRAGON become [0,3]. Parse reads the same
// form back.
std::string PopupEnemyInfo::ToJson(const std::vector<EnemyType>& kinds) {
    nlohmann::json j = nlohmann::json::array();
    for (EnemyType kind : kinds) j.push_back(static_cast<int32_t>(kind));
    return j.dump();
}

// All or nothing: one bad item rejects the whole text, so "[0,1.5]" gives nullopt rather than a
// list with only SWORD. An empty array is valid and gives an empty list.
std::optional<std::vector<EnemyType>> PopupEnemyInfo::Parse(const std::string& text) {
    // With exceptions off, malformed text comes back as a discarded value, which is not an array
    // and so fails the next check.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!j.is_array()) return std::nullopt;
    std::vector<EnemyType> kinds;
    for (const auto& item : j) {
        if (!item.is_number_integer()) return std::nullopt;
        auto value = item.get<int64_t>();
        // Checked before the cast, which would otherwise wrap: 4294967296 would turn into 0 and
        // pass for SWORD.
        if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
        kinds.push_back(static_cast<EnemyType>(value));
    }
    return kinds;
}

PopupEnemyInfo* PopupEnemyInfo::Build(Node* canvas) {
    Node* root = Node::Create("PopupEnemyInfo", canvas);
    root->AddComponent<engine::UIName>(engine::UIName::POPUP, "PopupEnemyInfo");
    UiStyle::Dim(root);
    Node* panel = UiStyle::Panel(root, "Panel", {470.f, 680.f}, 36.f);

    engine::UIText* header = UiStyle::PhraseLabel(panel, "Header", "ENEMY_INFO_TITLE", {400.f, 44.f}, 30.f);
    header->SetPosition({0.f, -295.f});
    header->color = engine::Color::Hex(0xFFE9A8);

    Node* stage = Node::Create("PreviewStage", panel);
    auto* stageFace = stage->AddComponent<engine::UIImage>();
    stageFace->size = {380.f, 250.f};
    stageFace->cornerRadius = 24.f;
    stageFace->color = engine::Color::Hex(0x8FC7E8);
    stageFace->gradientBottom = engine::Color::Hex(0xCFE9C4);
    stageFace->outlineWidth = 3.f;
    stageFace->raycastTarget = false;
    stageFace->SetPosition({0.f, -130.f});
    Node* holder = Node::Create("PreviewHolder", stage);
    auto* holderRect = holder->AddComponent<engine::UIElement>();
    holderRect->size = {380.f, 250.f};
    holderRect->SetPosition({0.f, 100.f});  // feet of the previews stand near the stage's bottom

    engine::UIText* name = UiStyle::Label(panel, "Name", "", {420.f, 64.f}, 42.f);
    name->SetPosition({0.f, 40.f});
    engine::UIText* detail = UiStyle::Label(panel, "Detail", "", {410.f, 130.f}, 26.f);
    detail->SetPosition({0.f, 145.f});
    detail->bold = false;
    detail->outlineWidth = 0.f;
    detail->color = engine::Color::Hex(0xF4F0FF);

    auto* popup = root->AddComponent<PopupEnemyInfo>();
    popup->nameText = name;
    popup->detailText = detail;
    popup->previewHolder = holder;
    // Filled before anything can call Init, which needs the entries to turn stored kinds into
    // entity types.
    popup->enemyInfos = EnemyCodex::Entries();
    popup->useBonusColor = EnemyCodex::BonusColored();
    // The button's callback holds a Ref instead of the raw pointer, so a click after the popup is
    // gone does nothing.
    engine::Ref<PopupEnemyInfo> self(popup);
    UiStyle::PhraseButton(panel, "CloseButton", {0.f, 272.f}, {240.f, 80.f}, UiStyle::kGreen, UiStyle::kGreenDark,
                          "ENEMY_INFO_OK", {210.f, 64.f}, 36.f, [self] {
        if (auto* p = self.Get()) p->Close();
    });
    // Starts hidden; Show activates this same node and Close deactivates it, so the popup is built
    // once and reopened.
    root->SetActive(false);
    return popup;
}
