/*
 * Lets eight threads prepare one message type together and checks that they end with the same
 * descriptor pointer and its full field list. Each thread also sends a message of its own through
 * the converter and back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "net/engine/CBinaryConverter.h"
#include "net/engine/CPreparedType.h"
#include "tests/net/engine/TestProtocol.h"

namespace test_protocol {
namespace {

// Types first used by several threads at once: each thread must get the one, complete descriptor.
TEST(PreparedTypeThreads, ConcurrentFirstUseYieldsOneCompleteDescriptor) {
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::vector<const CPreparedType*> seen(kThreads);
    std::vector<std::size_t> fieldCounts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A spinning start gate: no thread goes on until all eight have counted themselves in,
            // which makes the Prepare calls overlap.
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            const CPreparedType* type = CPreparedType::Prepare<AllKinds>();
            // Each thread writes only its own element, so the vectors need no lock.
            seen[t] = type;
            fieldCounts[t] = type->PreparedFields().size();
            AllKinds message;
            message.Text = "t" + std::to_string(t);
            auto decoded = CBinaryConverter::Deserialize(CBinaryConverter::Serialize(message), type);
            EXPECT_EQ(static_cast<AllKinds*>(decoded.get())->Text, message.Text);
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
        EXPECT_EQ(fieldCounts[t], 24u);
    }
}

}  // namespace
}  // namespace test_protocol
