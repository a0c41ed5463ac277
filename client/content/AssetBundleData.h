#pragma once
// The bundle data components: set by the content pipeline on bundle templates and scenes.
// AssetBundleEtcData carries the script data document of its object (see AssetIOUtil); the other
// three are read by nothing in the client.

#include <string>
#include <vector>

#include "client/content/ScriptTypes.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace VRAXAssets {

class AssetBundleEtcData final : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> objLists;  // the roots that object paths count from
    std::string ScriptData;                                 // the script data document
    std::vector<ObjectRef> objAttached;                     // assets that values may name
};

class AssetBundleAttachedData final : public engine::Component {
public:
    std::vector<ObjectRef> objAttached;
    [[nodiscard]] const std::vector<ObjectRef>& GetAttachedAssetData() const noexcept { return objAttached; }
};

class AssetBundleNamedStringData final : public engine::Component {
public:
    std::string m_strName;
    std::string m_stringData;
    [[nodiscard]] const std::string& GetName() const noexcept { return m_strName; }
    [[nodiscard]] const std::string& GetAttachedAssetData() const noexcept { return m_stringData; }
};

class AssetBundleStringData final : public engine::Component {
public:
    std::string m_stringData;
    [[nodiscard]] const std::string& GetAttachedAssetData() const noexcept { return m_stringData; }
};

}  // namespace VRAXAssets
