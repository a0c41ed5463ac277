#include "client/content/WWWManager.h"

#include <gtest/gtest.h>

#include "tests/client/content/assets/AssetManagerFixture.h"

using client::DownLoadTypes;
using client::WWWManager;

namespace {

class WWWManagerTest : public content_test::AssetManagerFixture {
protected:
    void SetUp() override {
        StartHost();
        StartRun();
        m_www = WWWManager::Instance();
        ASSERT_TRUE(m_www);
        m_www->SetBaseWebPath(m_host.BaseUrl() + "/");
    }
    WWWManager::CallbackLoadComplete Record(std::vector<std::string>& order) {
        return [&order](WWWManager::WWWObject& object) {
            order.push_back(object.privateKey + (WWWManager::IsSuccessWWWObject(&object) ? "" : "!"));
        };
    }
    bool Idle() {
        return m_www->GeneralQueue().Running().empty() && m_www->GeneralQueue().Waiting().empty() &&
               m_www->TitleQueue().Running().empty() && m_www->TitleQueue().Waiting().empty();
    }
    // Steps until the queues are idle and `calls` callbacks came.
    bool StepUntilCalled(const std::vector<std::string>& order, std::size_t calls) {
        return StepUntil([&] { return Idle() && order.size() >= calls; });
    }
    WWWManager* m_www = nullptr;
};

}  // namespace

TEST_F(WWWManagerTest, InstanceIsCreatedOnceAndSurvives) {
    EXPECT_EQ(WWWManager::Instance(), m_www);
    EXPECT_EQ(m_www->GetGameObject()->Name(), "_WWWManager");
    m_www->StopAllLoadWWW(true);  // on empty queues: nothing changes
    EXPECT_TRUE(Idle());
}

TEST_F(WWWManagerTest, PriorityQueueOrderAndOneCallbackPerFrame) {
    std::vector<std::string> order;
    // Queued in one frame: equal priorities in arrival order, a higher one first.
    m_www->LoadWWWAsync(DownLoadTypes::None, "av/3.av", Record(order));
    m_www->LoadWWWAsync(DownLoadTypes::None, "av/5.av", std::int32_t{0}, std::string("five"), Record(order));
    m_www->LoadWWWAsync(DownLoadTypes::None, "bundles/5/texts", std::int32_t{9}, Record(order));
    m_www->LoadWWWAsync(DownLoadTypes::None, "bundles/5/missing", Record(order));
    ASSERT_TRUE(StepUntilCalled(order, 4));
    EXPECT_EQ(order, (std::vector<std::string>{"texts", "3.av", "five", "missing!"}));
    EXPECT_EQ(m_www->GeneralQueue().TotalLoadingCount(), 4);
    EXPECT_EQ(m_www->GetProgressWithPath("http://nothing/running"), 1.0f);
}

TEST_F(WWWManagerTest, FileAndMemoryCachesServeWithoutAskingAgain) {
    std::vector<std::string> order;
    // The file cache: saved once, then read from "file://" with no request; keys ignore case.
    m_www->LoadWWWAsync(DownLoadTypes::None, "av/5.av", "List5.av", true, false, Record(order));
    ASSERT_TRUE(StepUntilCalled(order, 1));
    EXPECT_TRUE(m_www->IsExistCacheFile("list5.AV"));
    const int afterFirst = m_host.RequestCount("/av/5.av");
    EXPECT_EQ(afterFirst, 1);
    std::string body;
    m_www->LoadWWWAsync(
        DownLoadTypes::None, "av/5.av", "LIST5.av", true, false,
        [&](WWWManager::WWWObject& object) { body = object.www ? object.www->BodyText() : ""; });
    ASSERT_TRUE(StepUntil([&] { return !body.empty() && Idle(); }));
    EXPECT_EQ(m_host.RequestCount("/av/5.av"), afterFirst);
    EXPECT_NE(body.find(",icons,"), std::string::npos);

    // The memory cache: the second request jumps the queue and borrows the kept web request.
    m_www->LoadWWWAsync(DownLoadTypes::Texture, "bundles/5/texts", "tex", false, true, Record(order));
    ASSERT_TRUE(StepUntilCalled(order, 2));
    EXPECT_TRUE(m_www->IsExistMemory("TEX"));
    m_www->LoadWWWAsync(DownLoadTypes::None, "av/3.av", std::int32_t{100}, Record(order));
    m_www->LoadWWWAsync(DownLoadTypes::None, "bundles/5/texts", "tex", false, true, Record(order));
    ASSERT_TRUE(StepUntilCalled(order, 4));
    EXPECT_EQ(order[2], "tex");  // first, before the priority-100 request
    EXPECT_EQ(m_host.RequestCount("/bundles/5/texts"), 1);
    EXPECT_FALSE(m_www->GetWWWObject("tex")->Texture());  // a bundle is no texture
    EXPECT_TRUE(m_www->DeleteWWWObject("Tex"));
    EXPECT_FALSE(m_www->IsExistMemory("tex"));
    EXPECT_FALSE(m_www->DeleteWWWObject("tex"));

    // Keys that are no plain file name never reach the file cache.
    EXPECT_EQ(m_www->Cache().MakeStringCachePath("../escape"), "");
    EXPECT_FALSE(m_www->Cache().SaveCache("..", {1, 2}, true));
}

TEST_F(WWWManagerTest, StoppedAndTimedOutRequestsAndFormPosts) {
    std::vector<std::string> order;
    m_host.SetStalled("/bundles/5/big");
    m_www->LoadWWWAsync(DownLoadTypes::None, "bundles/5/big", Record(order));
    m_www->LoadWWWAsync(DownLoadTypes::None, "av/3.av", Record(order));
    m_driver->StepFrames(3);
    m_www->StopWWW("big");  // no callback for it; the next one starts
    ASSERT_TRUE(StepUntilCalled(order, 1));
    EXPECT_EQ(order, std::vector<std::string>{"3.av"});

    // A title request with a time check is abandoned after 30 s of real time.
    bool timedOut = false;
    m_www->LoadTitleWWWAsync(
        DownLoadTypes::None, m_host.BaseUrl() + "/bundles/5/big", false,
        [&](WWWManager::WWWObject& object) { timedOut = object.isTimeOut && !object.www; }, true);
    ASSERT_TRUE(StepUntil([&] { return timedOut; }, 30));
    EXPECT_GE(m_driver->GetClock().Now(), WWWManager::_cfTimeOutMaxTime);

    m_www->GetWWWRequest().AddPostData("a", 1);
    m_www->GetWWWRequest().AddPostData("b", "x");
    EXPECT_EQ(m_www->GetWWWRequest().PostText(), "a=1&b=x");
    EXPECT_EQ(WWWManager::MakePrivateKey("http://h/a/b/17.zip"), "17.zip");
    EXPECT_EQ(m_www->MakeWebPath("file:///x"), "file:///x");
    EXPECT_EQ(m_www->MakeWebPath("av/3.av"), m_host.BaseUrl() + "/av/3.av");
}
