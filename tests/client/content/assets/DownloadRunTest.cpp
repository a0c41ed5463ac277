/*
 * Runs whole downloads against a local content host, from request through queue, transfer and
 * cache to the callback. Each test issues requests, steps frames until the manager is idle, then
 * compares what the callbacks recorded with the host's request counts and the cache's contents.
 * The host outlives a restarted run, so its counters show whether a later run went to the network.
 * Other tests have the host fail, stall or corrupt a bundle to check the retry cap, or clear the
 * manager during a transfer.
 */
#include <gtest/gtest.h>

#include "tests/client/content/assets/AssetManagerFixture.h"

using VRAXAssets::Bits;
using VRAXAssets::MakeCallback;
using VRAXAssets::SaveFlag;

namespace {

// What one request's callback received.
struct Delivery {
    int calls = 0;
    std::string name;
    engine::AssetHandle asset;
    // Empty both before any call and after an answer without text, so it is read together with
    // `calls`.
    std::optional<std::string> text;
};

class DownloadRunTest : public content_test::AssetManagerFixture {
protected:
    void SetUp() override {
        // The host comes first because LoadSampleLists builds the manager's base URL from it.
        StartHost();
        StartRun();
        LoadSampleLists();
    }

    // The record is captured by reference, so it must stay in scope until the request has been
    // answered or dropped.
    VRAXAssets::delegateImageLoading ImageInto(Delivery& delivery) {
        return MakeCallback<bool, const std::string&, engine::AssetHandle>(
            [&delivery](bool, const std::string& name, engine::AssetHandle asset) {
                ++delivery.calls;
                delivery.name = name;
                delivery.asset = std::move(asset);
            });
    }
    VRAXAssets::delegateTextLoading TextInto(Delivery& delivery) {
        return MakeCallback<const std::optional<std::string>&>(
            [&delivery](const std::optional<std::string>& text) {
                ++delivery.calls;
                delivery.text = text;
            });
    }
    // Records the order in which bundles finish (progress 1) and every fraction seen.
    VRAXAssets::ProgressCallback Progress() {
        return MakeCallback<const std::string&, float>([this](const std::string& bundle, float fraction) {
            m_fractions[bundle].push_back(fraction);
            if (fraction == 1.0f) m_finished.push_back(bundle);
        });
    }

    std::map<std::string, std::vector<float>> m_fractions;
    // Holds one entry per callback invocation, so a bundle can appear more than once.
    std::vector<std::string> m_finished;
};

}  // namespace

TEST_F(DownloadRunTest, QueuesDrainFirstThenNormalThenLateWithProgressAndSharedEntries) {
    Delivery notice, blob, boots, shield;
    const auto progress = Progress();
    // Requested first but expected last: with the caching flag alone it goes to the late queue.
    // "texts" and "big" share the normal queue in request order, and LoadFirst puts icons_extra
    // ahead of them all.
    m_manager->ProcessDownLoad("cacheonly", {}, Bits(SaveFlag::Caching), false, false, progress);
    m_manager->LoadScriptInfo("texts^Notice", Bits(SaveFlag::Global), TextInto(notice), {}, progress);
    m_manager->LoadImage("big^Big_Blob", Bits(SaveFlag::Global), ImageInto(blob), {}, progress);
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), ImageInto(boots),
                         {.LoadFirst = true}, progress);
    m_manager->LoadImage("icons_extra^Icon_Shield", Bits(SaveFlag::Ingame), ImageInto(shield),
                         {.LoadFirst = true}, progress);
    // No frame has been stepped yet, so both icons_extra requests are still visible as one entry
    // with two references.
    EXPECT_EQ(m_manager->BundlesToDownloadFirst().front()->referenceCount, 2);
    ASSERT_TRUE(StepUntilIdle());

    // icons_extra's two requesters gave the same progress callback: a multicast calls it twice.
    EXPECT_EQ(m_finished,
              (std::vector<std::string>{"icons_extra", "icons_extra", "texts", "big", "cacheonly"}));
    for (const auto& [bundle, fractions] : m_fractions) {
        // Equal neighbours pass this check, which matters for icons_extra, whose callback gets
        // every fraction twice.
        EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end())) << bundle;
        EXPECT_EQ(fractions.back(), 1.0f) << bundle;
    }
    // The big one reported progress before its end; how many reports come along the way depends on
    // how the loopback transfer splits its body.
    EXPECT_GE(m_fractions["big"].size(), 2u);
    EXPECT_EQ(m_host.RequestCount("/bundles/5/icons_extra"), 1);  // two requests, one download

    EXPECT_EQ(notice.calls, 1);
    EXPECT_EQ(notice.text, "notice text v5");
    EXPECT_EQ(blob.calls, 1);
    EXPECT_FALSE(blob.asset);  // the blob is a text asset, not a texture: delivered as nothing
    ASSERT_EQ(boots.calls, 1);
    ASSERT_TRUE(boots.asset);
    EXPECT_EQ(boots.name, "icons_extra^Icon_Boots");
    EXPECT_EQ(shield.calls, 1);
    ASSERT_TRUE(shield.asset);
    EXPECT_NE(shield.asset->Text().find("small shield v5"), std::string::npos);

    // Held bundles answer at once; the caching-only one is cached but not held.
    EXPECT_EQ(m_manager->LoadedAssetBundles().at("icons_extra")->saveFlag,
              Bits(SaveFlag::Global) | Bits(SaveFlag::Ingame));
    Delivery again;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), ImageInto(again));
    // No frame is stepped between the request and this check, so the answer must have come from
    // within the call.
    EXPECT_EQ(again.calls, 1);
    EXPECT_FALSE(m_manager->LoadedAssetBundles().contains("cacheonly"));
    EXPECT_TRUE(m_manager->IsPreCached("cacheonly"));
    EXPECT_TRUE(m_manager->IsLoadFromLocal("cacheonly^Preload_A"));
}

TEST_F(DownloadRunTest, ASecondRunComesFromTheCacheWithNoRequests) {
    Delivery first, firstText;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), ImageInto(first));
    m_manager->LoadScriptInfo("texts^Notice", Bits(SaveFlag::Global), TextInto(firstText));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(first.asset);
    const int requests = m_host.TotalRequests();
    // One request for each of the two bundles; the second run must leave this total unchanged.
    EXPECT_EQ(requests, 2);

    // Replaces the world, context and manager, so what carries over is the cache folder on disk.
    // The host keeps running with its counters.
    StartRun();
    LoadSampleLists();
    EXPECT_TRUE(m_manager->IsPreCached("icons_extra"));
    Delivery second, secondText;
    m_manager->LoadImage("icons_extra^Icon_Boots", Bits(SaveFlag::Global), ImageInto(second));
    m_manager->LoadScriptInfo("texts^Notice", Bits(SaveFlag::Global), TextInto(secondText));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(second.asset);
    EXPECT_EQ(second.asset->Text(), first.asset->Text());
    EXPECT_EQ(secondText.text, "notice text v5");
    EXPECT_EQ(m_host.TotalRequests(), requests);
}

TEST_F(DownloadRunTest, ANewVersionClearsTheOtherCachedVersions) {
    // A run on the attached list alone takes costume_head v3 from the app folder, through the cache.
    StartRun();
    // The downloaded list and base URL are left out on purpose: the bundle has to come from the
    // app folder, which the zero request count below confirms.
    ASSERT_TRUE(m_manager->LoadAssetList(true, ReadContent("av/3.av")));
    Delivery v3;
    m_manager->LoadMaterial("costume_head^Head_01_Mat", Bits(SaveFlag::Global),
                            MakeCallback<bool, const std::string&, engine::AssetHandle>(
                                [&v3](bool, const std::string&, engine::AssetHandle asset) {
                                    ++v3.calls;
                                    v3.asset = std::move(asset);
                                }));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(v3.asset);
    EXPECT_EQ(m_host.TotalRequests(), 0);
    // Counts the cached versions stored under one bundle name; each match adds 1.
    auto versionsOf = [this](const std::string& key) {
        int count = 0;
        for (const auto& entry : m_context->Cache().Entries())
            count += entry.key == key;
        return count;
    };
    EXPECT_EQ(versionsOf("costume_head"), 1);
    // Read before the restart, because afterwards the manager has the downloaded list and would
    // answer with that version's hash.
    const auto v3Hash = engine::Hash128::Parse(m_manager->GetAssetHash("costume_head"));

    StartRun();
    LoadSampleLists();
    Delivery v5;
    m_manager->LoadAni("costume_head^Head_Idle", Bits(SaveFlag::Global),
                       MakeCallback<const std::string&, engine::AssetHandle>(
                           [&v5](const std::string&, engine::AssetHandle asset) {
                               ++v5.calls;
                               v5.asset = std::move(asset);
                           }));
    ASSERT_TRUE(StepUntilIdle());
    ASSERT_TRUE(v5.asset);
    EXPECT_EQ(m_host.RequestCount("/bundles/5/costume_head"), 1);
    EXPECT_EQ(versionsOf("costume_head"), 1);
    // A count of 1 does not say which version is left, so this checks that the old one went.
    EXPECT_FALSE(m_context->Cache().IsVersionCached("costume_head", *v3Hash));
}

TEST_F(DownloadRunTest, ASmallCapEvictsTheLeastRecentlyUsed) {
    // Room for two of the three bundles.
    std::uint64_t total = 0;
    for (const char* file : {"5/icons_extra", "5/fx", "5/texts"})
        total += ReadContent(std::string("bundles/") + file)->size();
    // One byte less than the three files together: the third download has to push one out, while
    // any two still fit.
    const std::uint64_t cap = total - 1;
    m_context->Cache().SetMaxBytes(cap);
    for (const char* name : {"icons_extra^Icon_Boots", "fx^Burst_Base", "texts^Notice"}) {
        Delivery delivery;
        m_manager->LoadImage(name, Bits(SaveFlag::Global), ImageInto(delivery));
        // Waiting for each bundle before requesting the next fixes the order of use, making
        // icons_extra the oldest. It also keeps `delivery` in scope until its answer has come.
        ASSERT_TRUE(StepUntilIdle());
    }
    EXPECT_LE(m_context->Cache().UsedBytes(), cap);
    EXPECT_FALSE(m_manager->IsPreCached("icons_extra"));  // the oldest went
    EXPECT_TRUE(m_manager->IsPreCached("texts"));
    // A bundle over the cap is delivered all the same, uncached.
    Delivery big;
    m_manager->LoadScriptInfo("big^Big_Blob", Bits(SaveFlag::Global), TextInto(big));
    ASSERT_TRUE(StepUntilIdle());
    EXPECT_EQ(big.calls, 1);
    ASSERT_TRUE(big.text);
    // The text by itself is longer than the cap, which shows that the bundle really was too large
    // to keep.
    EXPECT_GT(big.text->size(), cap);
    EXPECT_FALSE(m_manager->IsPreCached("big"));
}

TEST_F(DownloadRunTest, UnknownBundlesAnswerAtOnceWithNothing) {
    Delivery unknown, escaped;
    m_manager->LoadScriptInfo("unknown^Thing", Bits(SaveFlag::Global), TextInto(unknown));
    m_manager->LoadScriptInfo("escape^Escaped", Bits(SaveFlag::Global), TextInto(escaped));
    // Answered inside the call, with no frame stepped. "escape" behaves like a name that is not in
    // the lists at all.
    EXPECT_EQ(unknown.calls, 1);
    EXPECT_EQ(unknown.text, std::nullopt);
    EXPECT_EQ(escaped.calls, 1);
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    EXPECT_EQ(m_host.TotalRequests(), 0);
}

// Each failing path of the host: the bundle is tried a few times, then dropped, and its waiting
// callbacks hear nothing; a path that recovers is delivered.
TEST_F(DownloadRunTest, RetriesAreCappedAndTimeOutsHold) {
    engine::HttpSettings http;
    // Short limits let a stalled transfer give up quickly, so that all its attempts fit in the 30
    // seconds allowed per case.
    http.lowSpeedTimeSeconds = 1;
    http.connectTimeoutMs = 2000;
    StartRun(http);
    LoadSampleLists();
    struct Case {
        const char* what;
        std::function<void()> arrange;
        int expectedRequests;
        bool delivered;
    };
    const std::string path = "/bundles/5/texts";
    // Failing cases expect exactly the capped number of requests, which needs the 100 arranged
    // failures to exceed the cap. With one failure, the first request gets a 503 and the second
    // succeeds, hence 2. That case stands last because a delivered bundle stays in the cache, and
    // a case after it would make no requests.
    const Case cases[] = {
        {"server errors", [&] { m_host.FailFirst(path, 100, 500); },
         VRAXAssets::AssetManager::kMaxDownloadAttempts, false},
        {"not found", [&] { m_host.SetNotFound(path); }, VRAXAssets::AssetManager::kMaxDownloadAttempts,
         false},
        {"stalled body", [&] { m_host.SetStalled(path); }, VRAXAssets::AssetManager::kMaxDownloadAttempts,
         false},
        {"truncated body", [&] { m_host.SetTruncated(path, 40); },
         VRAXAssets::AssetManager::kMaxDownloadAttempts, false},
        {"wrong hash", [&] { m_host.SetCorrupted(path); }, VRAXAssets::AssetManager::kMaxDownloadAttempts,
         false},
        {"one failure", [&] { m_host.FailFirst(path, 1, 503); }, 2, true},
    };
    for (const Case& c : cases) {
        // Removes the previous case's fault and request counts, so each expected number starts
        // from zero.
        m_host.Reset();
        c.arrange();
        Delivery delivery;
        m_manager->LoadScriptInfo("texts^Notice", Bits(SaveFlag::Ingame), TextInto(delivery),
                                  {.LoadFirst = true});
        ASSERT_TRUE(StepUntilIdle(30)) << c.what;
        EXPECT_EQ(m_host.RequestCount(path), c.expectedRequests) << c.what;
        // Giving up still answers the request: the callback runs once, without text.
        EXPECT_EQ(delivery.calls, 1) << c.what;
        EXPECT_EQ(delivery.text.has_value(), c.delivered) << c.what;
        EXPECT_TRUE(m_manager->PendingRequests().empty()) << c.what;
        // A bundle whose hash did not match or whose body was cut short must not reach the cache
        // either.
        EXPECT_EQ(m_manager->IsPreCached("texts"), c.delivered) << c.what;
        m_manager->ClearIngameAssets();
    }
}

TEST_F(DownloadRunTest, ClearDropsEveryQueueAndCallback) {
    // The stall keeps "big" in flight, so Clear is tested with one download active and "texts"
    // still queued behind it.
    m_host.SetStalled("/bundles/5/big");
    Delivery big, notice;
    m_manager->LoadScriptInfo("big^Big_Blob", Bits(SaveFlag::Global), TextInto(big));
    m_manager->LoadScriptInfo("texts^Notice", Bits(SaveFlag::Global), TextInto(notice));
    ASSERT_TRUE(StepUntil([this] { return m_manager->ActivatedDownload() != nullptr; }));
    m_manager->Clear();
    // Gives any routine or callback that survived the clear a chance to show itself before the
    // checks.
    m_driver->StepFrames(5);
    EXPECT_FALSE(m_manager->ActivatedDownload());
    EXPECT_TRUE(m_manager->BundlesToDownload().empty());
    EXPECT_TRUE(m_manager->PendingRequests().empty());
    for (const char* routine : {"GetNextDownload", "DownloadAssetbundle", "LoadAssets", "LoadAssetbundle"})
        EXPECT_FALSE(m_manager->IsRoutineRunningByName(routine)) << routine;
    // Clear drops callbacks without calling them, unlike a download that is given up, which
    // answers with nothing.
    EXPECT_EQ(big.calls, 0);
    EXPECT_EQ(notice.calls, 0);
}
