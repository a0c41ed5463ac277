/*
 * Fetches bundles through a content context from a host that the test itself runs, and checks what
 * is delivered, what is cached and what is refused. The fixture builds its contexts over one
 * scratch folder, so two contexts made in one test share the cache on disk. A fetch pumps the
 * context until the request is done; the test then reads the bundle or the error from it, and the
 * cache entries or the host's request count beside it. Faults are set on the host before the fetch
 * that should meet them.
 */
#include "platform/content/BundleRequest.h"

#include <gtest/gtest.h>

#include "platform/content/ContentContext.h"
#include "servers/content/CContentHost.h"
#include "tests/platform/content/ContentTestSupport.h"

using engine::BundleRequestHandle;
using engine::ContentContext;
using engine::ContentSettings;
using engine::Hash128;

namespace {

// The hash that the content's asset list gives a bundle file.
Hash128 HashOf(const std::string& relative) {
    // The hash is taken from the file on disk, so a fault set on the host does not change it. A
    // file that cannot be read fails the test without ending it and gives the default hash.
    auto bytes = engine::ReadWholeFile(content_test::ContentDir() / "bundles" / relative, 1u << 30);
    EXPECT_TRUE(bytes) << relative;
    return bytes ? Hash128::Compute(*bytes) : Hash128();
}

class BundleRequestTest : public ::testing::Test {
protected:
    void SetUp() override { m_host.Start(); }

    std::unique_ptr<ContentContext> Context() {
        ContentSettings settings;
        settings.appFolder = m_scratch.Path() / "app";
        settings.temporaryCacheFolder = m_scratch.Path() / "cache";
        return std::make_unique<ContentContext>(settings);
    }

    // Returns the request even when the deadline has passed, since the expectation only records a
    // failure.
    BundleRequestHandle Fetch(ContentContext& context, const std::string& relative, Hash128 hash) {
        auto request = context.RequestBundle(m_host.BaseUrl() + "/bundles/" + relative, hash);
        EXPECT_TRUE(content_test::RunUntil([&] { context.Pump(10); }, [&] { return request->IsDone(); }));
        return request;
    }

    content_test::ScratchFolder m_scratch;
    servers::content::CContentHost m_host{{"127.0.0.1", 0, content_test::ContentDir()}};
};

}  // namespace

TEST_F(BundleRequestTest, ASecondRunIsServedFromTheCacheWithoutAskingTheHost) {
    const Hash128 hash = HashOf("5/icons_extra");
    {
        auto context = Context();
        auto first = Fetch(*context, "5/icons_extra", hash);
        ASSERT_TRUE(first->Bundle()) << first->Error();
        EXPECT_FALSE(first->ServedFromCache());
        EXPECT_TRUE(first->StoredInCache());
        EXPECT_EQ(first->Bundle()->Name(), "icons_extra");
    }
    auto context = Context();  // a new run: the cache is read back from disk
    auto second = Fetch(*context, "5/icons_extra", hash);
    ASSERT_TRUE(second->Bundle()) << second->Error();
    EXPECT_TRUE(second->ServedFromCache());
    // The one request is that of the first run; a second download would make this 2.
    EXPECT_EQ(m_host.RequestCount("/bundles/5/icons_extra"), 1);
    EXPECT_TRUE(second->Bundle()->LoadAsset("Icon_Boots"));
}

TEST_F(BundleRequestTest, AWrongHashIsAnErrorAndNothingIsCached) {
    auto context = Context();
    m_host.SetCorrupted("/bundles/5/fx");
    auto corrupted = Fetch(*context, "5/fx", HashOf("5/fx"));
    EXPECT_FALSE(corrupted->Bundle());
    EXPECT_NE(corrupted->Error().find("content hash mismatch"), std::string::npos) << corrupted->Error();
    EXPECT_TRUE(context->Cache().Entries().empty());

    m_host.SetNotFound("/bundles/5/texts");
    auto missing = Fetch(*context, "5/texts", HashOf("5/texts"));
    EXPECT_FALSE(missing->Bundle());
    EXPECT_NE(missing->Error().find("HTTP 404"), std::string::npos);

    // Bytes that hash right but are no bundle are refused and not cached either.
    const std::vector<std::uint8_t> junk{'j', 'u', 'n', 'k'};
    m_host.ServeBytes("/bundles/5/junk", junk);
    auto notBundle = Fetch(*context, "5/junk", Hash128::Compute(junk));
    EXPECT_FALSE(notBundle->Bundle());
    EXPECT_TRUE(context->Cache().Entries().empty());
}

TEST_F(BundleRequestTest, NoHashOrOverTheCapIsDeliveredUncached) {
    auto context = Context();
    // A default hash means that none is known: the bundle is still delivered, but not stored.
    auto unhashed = Fetch(*context, "5/texts", Hash128());
    ASSERT_TRUE(unhashed->Bundle()) << unhashed->Error();
    EXPECT_FALSE(unhashed->StoredInCache());

    context->Cache().SetMaxBytes(1024);
    auto big = Fetch(*context, "5/big", HashOf("5/big"));
    ASSERT_TRUE(big->Bundle()) << big->Error();
    EXPECT_FALSE(big->StoredInCache());
    EXPECT_TRUE(context->Cache().Entries().empty());
}

TEST_F(BundleRequestTest, AFileUrlWhosePercentFormsClimbOutIsRefusedUnread) {
    const auto outside = m_scratch.Path() / "outside";
    const auto folder = m_scratch.Path() / "app" / "Android";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(folder);
    // Both targets are copies of a real bundle, so following an escape would deliver a bundle and
    // fail the test instead of just missing a file.
    std::filesystem::copy_file(content_test::ContentDir() / "bundles" / "5" / "fx", outside / "evil");
    std::filesystem::copy_file(content_test::ContentDir() / "bundles" / "5" / "fx", folder / "fx");

    auto context = Context();
    const auto fetch = [&](const std::string& url) {
        auto request = context->RequestBundle(url, Hash128());
        EXPECT_TRUE(content_test::RunUntil([&] { context->Pump(10); }, [&] { return request->IsDone(); }));
        return request;
    };
    // The plain URL has to load: it shows that the refusals below come from the path, not from the
    // file scheme or the absent hash.
    auto inside = fetch("file://" + folder.string() + "/fx");
    EXPECT_TRUE(inside->Bundle()) << inside->Error();
    // %2e and %2E both decode to a dot. Two steps up from app/Android lead to the scratch folder,
    // so each form names outside/evil there.
    for (const char* escape :
         {"/%2e%2e/%2e%2e/outside/evil", "/%2E%2E/%2e%2E/outside/evil", "/../../outside/evil"}) {
        auto request = fetch("file://" + folder.string() + escape);
        EXPECT_FALSE(request->Bundle()) << escape;
        EXPECT_NE(request->Error().find("leaves its folder"), std::string::npos) << request->Error();
    }
}
