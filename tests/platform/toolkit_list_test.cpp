/*
 * Tests ToolkitList, which stores copies of fixed-size items keyed by a field at a given offset,
 * compared either as text or as a value. The tests cover selectors by index and by key, replace
 * and delete, insertion order, independence from the caller's buffer, and use from eight threads
 * at once.
 */
#include "platform/toolkit.h"
#include "remote/directory_cache.h"
#include "transfer/transfer_item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

DirectoryCacheEntry entry(const char* key, const char* directory) {
    DirectoryCacheEntry e;
    // Every caller passes strings of only a few characters into the entry's fixed buffers.
    std::strcpy(e.Key, key);
    std::strcpy(e.Directory, directory);
    return e;
}

TEST(ToolkitList, TextKeysByIndexAndByKey) {
    ToolkitList* list =
        ListCreate(sizeof(DirectoryCacheEntry), offsetof(DirectoryCacheEntry, Key), LIST_KEY_TEXT);
    const DirectoryCacheEntry a = entry("", "/pub");
    const DirectoryCacheEntry b = entry("acct", "/home");
    ListAdd(list, &a);
    ListAdd(list, &b);
    EXPECT_EQ(ListCount(list), 2u);

    DirectoryCacheEntry out;
    ASSERT_EQ(ListGet(list, ListSelector::byKey("acct"), &out), 1u);
    EXPECT_STREQ(out.Directory, "/home");
    // The entry with the empty key was added first, so it sits at index 0.
    ASSERT_EQ(ListGet(list, ListSelector::byIndex(0), &out), 1u);
    EXPECT_STREQ(out.Directory, "/pub");
    EXPECT_EQ(ListGet(list, ListSelector::byKey("ACCT"), &out), 0u) << "keys compare exactly";
    // With two items, index 2 is one past the end, so the call returns 0.
    EXPECT_EQ(ListGet(list, ListSelector::byIndex(2), &out), 0u);

    const DirectoryCacheEntry moved = entry("acct", "/tmp");
    // Replacing an item by its key keeps its position, which is why index 1 shows the new
    // directory.
    EXPECT_EQ(ListReplace(list, ListSelector::byKey("acct"), &moved), 1u);
    ListGet(list, ListSelector::byIndex(1), &out);
    EXPECT_STREQ(out.Directory, "/tmp");

    EXPECT_EQ(ListDelete(list, ListSelector::byKey("")), 1u);
    EXPECT_EQ(ListCount(list), 1u);
    // The entry was already deleted, so a second delete finds nothing and returns 0.
    EXPECT_EQ(ListDelete(list, ListSelector::byKey("")), 0u);
    ListDestroy(list);
}

TEST(ToolkitList, ValueKeysKeepInsertionOrderAndCopyItems) {
    // The value key is looked up below by the Sequence numbers 1, 2 and 3 written into each item.
    ToolkitList* list = ListCreate(sizeof(TransferItem), TRANSFER_KEY_OFFSET, LIST_KEY_VALUE);
    for (std::uint32_t sequence = 1; sequence <= 3; ++sequence) {
        TransferItem item;
        item.Sequence = sequence;
        std::snprintf(item.FileName, sizeof item.FileName, "file%u", sequence);
        ListAdd(list, &item);
        item.FileName[0] = 'X'; // the list holds its own copy
    }
    TransferItem out;
    ASSERT_EQ(ListGet(list, ListSelector::byKey(2u), &out), 1u);
    EXPECT_STREQ(out.FileName, "file2");
    // The largest 32-bit value checks that a replace keeps the field's full width.
    out.Result = 4294967295u;
    ASSERT_EQ(ListReplace(list, ListSelector::byIndex(1), &out), 1u);
    ASSERT_EQ(ListDelete(list, ListSelector::byKey(1u)), 1u);
    ASSERT_EQ(ListGet(list, ListSelector::byIndex(0), &out), 1u);
    // After sequence 1 is deleted, the item with sequence 2 moves up to index 0 and keeps the
    // Result set by the replace.
    EXPECT_EQ(out.Sequence, 2u);
    EXPECT_EQ(out.Result, 4294967295u);
    EXPECT_EQ(ListGet(list, ListSelector::byKey(9u), &out), 0u);
    ListDestroy(list);
}

// Workers and the window thread use the lists at once: no item may be lost or torn.
TEST(ToolkitList, ManyThreadsAtOnce) {
    ToolkitList* list =
        ListCreate(sizeof(DirectoryCacheEntry), offsetof(DirectoryCacheEntry, Key), LIST_KEY_TEXT);
    constexpr int Threads = 8;
    constexpr int PerThread = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([list, t] {
            char key[32];
            for (int i = 0; i < PerThread; ++i) {
                std::snprintf(key, sizeof key, "k%d-%d", t, i);
                DirectoryCacheEntry e = entry(key, key);
                ListAdd(list, &e);
                DirectoryCacheEntry out;
                ListGet(list, ListSelector::byKey(key), &out);
                // Each thread uses keys no other thread touches, so any other directory read back
                // here means the item was mixed up.
                if (std::strcmp(out.Directory, key) != 0) {
                    ADD_FAILURE() << "torn item for " << key;
                    return;
                }
                std::strcpy(e.Directory, "replaced");
                ListReplace(list, ListSelector::byKey(key), &e);
                // Odd i is deleted, which leaves 250 of each thread's 500 items, 8 × 250 = 2000 in
                // all.
                if (i % 2) {
                    ListDelete(list, ListSelector::byKey(key));
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(ListCount(list), static_cast<std::uint32_t>(Threads * PerThread / 2));
    DirectoryCacheEntry out;
    for (std::uint32_t i = 0; i < ListCount(list); ++i) {
        ASSERT_EQ(ListGet(list, ListSelector::byIndex(i), &out), 1u);
        // Each survivor was replaced before its thread moved on, so every item left must read
        // "replaced".
        EXPECT_STREQ(out.Directory, "replaced");
    }
    ListDestroy(list);
}

} // namespace
