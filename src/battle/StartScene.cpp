/*
 * Sets the global frame target before asking for the menu scene.
 */
#include "battle/StartScene.h"

#include "engine/Scene.h"
#include "engine/Time.h"

void StartScene::Start() {
    engine::Time::targetFrameRate = kFrameRate;
    engine::SceneManager::LoadScene("MainMenu");
}
