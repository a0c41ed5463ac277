/*
 * Pins down which of the three download queues an entry sits in and how repeated requests change
 * it. The tests start no host and step no frames, so nothing leaves a queue by being downloaded,
 * and each check sees just the effect of the calls before it. Requests for one bundle share a
 * single entry, which gathers reference counts, save flags and progress callbacks.
 */
#include <gtest/gtest.h>

#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::Bits;
using VRAXAssets::DownloadHandle;
using VRAXAssets::SaveFlag;

namespace {

class DownloadQueueTest : public content_test::AssetManagerFixture {
protected:
    void SetUp() override {
        StartRun();
        LoadSampleLists();
    }

    // Where the bundle's entry is: "first", "normal", "late", "flight" or "".
    std::string WhereIs(const std::string& bundle) const {
        // Bundle names are compared exactly, so callers pass the name as the list spells it.
        auto in = [&](const std::vector<DownloadHandle>& queue) {
            return std::any_of(queue.begin(), queue.end(),
                               [&](const DownloadHandle& d) { return d->bundleName == bundle; });
        };
        if (in(m_manager->BundlesToDownloadFirst())) return "first";
        if (in(m_manager->BundlesToDownload())) return "normal";
        if (in(m_manager->BundlesToDownloadLate())) return "late";
        if (m_manager->ActivatedDownload() && m_manager->ActivatedDownload()->bundleName == bundle)
            return "flight";
        return "";
    }
    // The handle shares the entry with the manager, so one fetched earlier shows later changes to
    // counts and callbacks, even after the entry has moved or left its queue.
    DownloadHandle EntryOf(const std::string& bundle) const {
        for (const auto* queue : {&m_manager->BundlesToDownloadFirst(), &m_manager->BundlesToDownload(),
                                  &m_manager->BundlesToDownloadLate()})
            for (const DownloadHandle& d : *queue)
                if (d->bundleName == bundle) return d;
        return m_manager->ActivatedDownload();
    }
};

}  // namespace

TEST_F(DownloadQueueTest, EachMoveOfAddDownloadList) {
    const int caching = Bits(SaveFlag::Caching), global = Bits(SaveFlag::Global),
              ingame = Bits(SaveFlag::Ingame);
    struct Step {
        const char* bundle;
        int flag;
        bool loadFirst;
        const char* where;  // afterwards
        int refs;
        int saveFlag;
        bool immediately;
    };
    // The rows form one running sequence, not separate cases: each starts from the state the
    // earlier ones left. For "cacheonly" the count goes 1, 2, 3 while the flags grow from caching
    // to caching | ingame, and that added flag is what moves it from late to normal. Inserting or
    // reordering rows changes the expected values further down.
    const Step steps[] = {
        // New entries: first with load_first, late for caching only, else normal.
        {"texts", global, false, "normal", 1, global, false},
        {"icons_extra", caching, false, "late", 1, caching, false},
        {"fx", ingame, true, "first", 1, ingame, true},
        {"cacheonly", caching, false, "late", 1, caching, false},
        // Late: caching again stays; another flag without load_first moves to normal.
        {"cacheonly", caching, false, "late", 2, caching, false},
        {"cacheonly", ingame, false, "normal", 3, caching | ingame, false},
        // Late with load_first moves to first.
        {"icons_extra", global, true, "first", 2, caching | global, true},
        // Normal: again without load_first only counts; with it, moves to first.
        {"texts", ingame, false, "normal", 2, global | ingame, false},
        {"texts", 0, true, "first", 3, global | ingame, true},
        // First: only counts.
        {"fx", global, false, "first", 2, ingame | global, true},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(m_manager->AddDownloadList(step.bundle, step.flag, step.loadFirst, false, {}))
            << step.bundle;
        EXPECT_EQ(WhereIs(step.bundle), step.where) << step.bundle;
        const DownloadHandle entry = EntryOf(step.bundle);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->referenceCount, step.refs) << step.bundle;
        EXPECT_EQ(entry->saveFlag, step.saveFlag) << step.bundle;
        EXPECT_EQ(entry->load_immediately, step.immediately) << step.bundle;
    }
    // Moved entries join the end of their new queue.
    std::vector<std::string> first;
    for (const auto& d : m_manager->BundlesToDownloadFirst())
        first.push_back(d->bundleName);
    // "fx" was queued here directly, "icons_extra" moved in with the seventh row and "texts" with
    // the ninth. The last row for "fx" did not change its place.
    EXPECT_EQ(first, (std::vector<std::string>{"fx", "icons_extra", "texts"}));

    // Unknown bundles and refused lines are not queued.
    EXPECT_FALSE(m_manager->AddDownloadList("unknown", global, false, false, {}));
    EXPECT_FALSE(m_manager->AddDownloadList("escape", global, false, false, {}));
    EXPECT_FALSE(m_manager->AddDownloadList("upper_case", global, false, false, {}));

    // Cancelling every requester of a queued entry removes it from the queues.
    const DownloadHandle fx = EntryOf("fx");
    // Two rows requested "fx", so its count is 2. The first call takes it to 1 and the entry
    // stays; the second takes it to 0 and removes it.
    m_manager->ClearDownloadData(fx, {});
    EXPECT_EQ(WhereIs("fx"), "first");
    m_manager->ClearDownloadData(fx, {});
    EXPECT_EQ(WhereIs("fx"), "");
}

TEST_F(DownloadQueueTest, ProgressCallbacksAttachAndDetach) {
    // The bodies are empty because just the callbacks' identity matters: detaching one must leave
    // the other attached.
    auto progress = VRAXAssets::MakeCallback<const std::string&, float>([](const std::string&, float) {});
    ASSERT_TRUE(m_manager->AddDownloadList("texts", Bits(SaveFlag::Global), false, false, progress));
    const DownloadHandle texts = EntryOf("texts");
    EXPECT_EQ(texts->callbackProgress.size(), 1u);
    auto other = VRAXAssets::MakeCallback<const std::string&, float>([](const std::string&, float) {});
    // The full name is cut at "^" and the bundle part matched without regard to case. Attaching
    // counts as another requester, hence the 2 below.
    EXPECT_TRUE(m_manager->AttachProgressState(false, "Texts^Notice", other));
    EXPECT_EQ(texts->referenceCount, 2);
    EXPECT_EQ(texts->callbackProgress.size(), 2u);
    m_manager->DetachProgressState("texts", other);
    EXPECT_EQ(texts->callbackProgress.size(), 1u);
    // Detaching takes away the callback but not the reference; ClearDownloadData is what lowers
    // the count.
    EXPECT_EQ(texts->referenceCount, 2);
    // "fx" has no entry here, and attaching does not create one.
    EXPECT_FALSE(m_manager->AttachProgressState(false, "fx", other));
    EXPECT_FALSE(m_manager->IsPreCached("texts"));
    // A null list and an empty list both count as not cached, rather than as trivially complete.
    EXPECT_FALSE(m_manager->IsCached(nullptr));
    const std::vector<std::string> none;
    EXPECT_FALSE(m_manager->IsCached(&none));
}
