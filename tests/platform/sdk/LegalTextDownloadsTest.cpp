/*
 * Drives recorded downloads by hand and checks their state between polls: a known address ends
 * with its text, an unknown one as a failure.
 */
#include "platform/sdk/LegalTextDownloads.h"

#include <gtest/gtest.h>

namespace sdk {
namespace {

TEST(LegalTextDownloads, KnownAddressesAnswerAfterTheirPollsOthersFail) {
    RecordingLegalTextDownloads downloads;
    downloads.texts["https://host/a.txt"] = "text";
    // Two polls finish a download, so the check after the first still finds it open.
    downloads.pollsUntilDone = 2;
    auto known = downloads.Get("https://host/a.txt");
    auto unknown = downloads.Get("https://host/b.txt");
    EXPECT_FALSE(known->IsDone());
    EXPECT_TRUE(known->Text().empty()) << "nothing before it is done";
    known->Poll();
    EXPECT_FALSE(known->IsDone());
    known->Poll();
    unknown->Poll();
    unknown->Poll();
    EXPECT_TRUE(known->IsDone() && known->Succeeded());
    EXPECT_EQ(known->Text(), "text");
    EXPECT_TRUE(unknown->IsDone());
    EXPECT_FALSE(unknown->Succeeded());
    EXPECT_TRUE(unknown->Text().empty());
    // The failing request is recorded too, in request order.
    EXPECT_EQ(downloads.requested, (std::vector<std::string>{"https://host/a.txt", "https://host/b.txt"}));
}

}  // namespace
}  // namespace sdk
