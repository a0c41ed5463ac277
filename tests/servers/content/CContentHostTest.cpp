#include "servers/content/CContentHost.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include "servers/content/CContentCatalogue.h"

using servers::content::CContentCatalogue;
using servers::content::CContentHost;

TEST(CContentCatalogueTest, MapsUrlPathsIntoTheirFoldersOnly) {
    const std::filesystem::path root = "/srv/content";
    struct Case {
        const char* url;
        const char* file;  // "" for refused
    };
    const Case cases[] = {
        {"/refs/1001.refs", "/srv/content/1001.refs"},
        {"/av/5.av", "/srv/content/av/5.av"},
        {"/bundles/5/icons", "/srv/content/bundles/5/icons"},
        {"/bundles/5/sub/nested.bundle", "/srv/content/bundles/5/sub/nested.bundle"},
        {"/loc/17.zip", "/srv/content/loc/17.zip"},
        {"/refs/../1001.refs", ""},
        {"/refs/1001.zip", ""},
        {"/av/5.refs", ""},
        {"/bundles/../bundles.stamp", ""},
        {"/bundles//etc/passwd", ""},
        {"/bundles/5/a\\b", ""},
        {"/other/x", ""},
        {"/", ""},
    };
    for (const Case& c : cases) {
        const auto file = CContentCatalogue::Resolve(root, c.url);
        EXPECT_EQ(file ? file->string() : std::string(), c.file) << c.url;
    }
}

TEST(CContentHostTest, ServesTheBuiltContentAndCountsEveryRequest) {
    CContentHost host({"127.0.0.1", 0, GAME_CONTENT_DIR});
    host.Start();
    std::printf("content host listening on %s\n", host.BaseUrl().c_str());
    httplib::Client client("127.0.0.1", host.Port());
    client.set_read_timeout(10, 0);

    const auto refs = client.Get("/refs/1001.refs");
    ASSERT_TRUE(refs);
    EXPECT_EQ(refs->status, 200);
    EXPECT_TRUE(refs->body.starts_with("PK"));
    const auto list = client.Get("/av/5.av?t=123");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->status, 200);
    EXPECT_NE(list->body.find(",icons,"), std::string::npos);
    EXPECT_EQ(host.RequestCount("/av/5.av"), 1);  // the query is not part of the key

    host.FailFirst("/bundles/5/fx", 2, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 503);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 200);
    host.SetNotFound("/bundles/5/fx");
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 404);
    host.ServeBytes("/bundles/9/made", {'m', 'a', 'd', 'e'});
    EXPECT_EQ(client.Get("/bundles/9/made")->body, "made");
    EXPECT_EQ(client.Get("/bundles/9/missing")->status, 404);
    EXPECT_EQ(host.RequestCount("/bundles/5/fx"), 4);
    EXPECT_EQ(host.TotalRequests(), 8);

    const std::string original = client.Get("/bundles/5/texts")->body;
    host.SetCorrupted("/bundles/5/texts");
    const std::string corrupted = client.Get("/bundles/5/texts")->body;
    EXPECT_EQ(corrupted.size(), original.size());
    EXPECT_NE(corrupted, original);

    host.Reset();
    EXPECT_EQ(host.TotalRequests(), 0);
    EXPECT_EQ(client.Get("/bundles/5/fx")->status, 200);
    host.Stop();
}
