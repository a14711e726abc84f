/*
 * Holds no state: each call fetches the store afresh. A caller that must tell a missing key from a
 * stored value asks HasKey or passes a default that is not stored as a real value, as Utils does
 * with -1 for Day0.
 */
#pragma once
// Thin wrapper over the preference store; every operation forwards unchanged.

#include <string>

#include "engine/PreferenceStore.h"

class PPrefWrapper {
public:
    static int GetInt(const std::string& key, int defaultValue = 0) {
        return engine::PreferenceStore::Get().GetInt(key, defaultValue);
    }
    static void SetInt(const std::string& key, int value) { engine::PreferenceStore::Get().SetInt(key, value); }
    static std::string GetString(const std::string& key, const std::string& defaultValue = "") {
        return engine::PreferenceStore::Get().GetString(key, defaultValue);
    }
    static void SetString(const std::string& key, const std::string& value) {
        engine::PreferenceStore::Get().SetString(key, value);
    }
    static bool HasKey(const std::string& key) { return engine::PreferenceStore::Get().HasKey(key); }
};
