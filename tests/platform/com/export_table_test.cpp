/*
 * Checks the table that gives ids to objects sent to a peer and counts the references the peer
 * holds. Adding an object makes an entry or counts one more reference on the one it has; releasing
 * counts down, and the last release hands the object back to the caller. Disconnecting lets go of
 * the object early but keeps the entry until the peer releases it. Across all this an id must not
 * come to mean another object.
 */
#include "counted_object.h"
#include "platform/com/export_table.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using com::ComPtr;
using com::IUnknown;
using com::remote::ExportTable;

// An object the test holds, that says when its last reference went. Made
// before the table, which may hold it to the end.
struct Held {
    // Comes before the pointer, so it is destroyed after it and is still there when the object
    // sets it. The object keeps this flag's address, so a Held must stay where it was made.
    bool destroyed = false;
    ComPtr<IUnknown> identity;
    Held() : identity(ComPtr<IUnknown>(com::makeObject<testsupport::Counted>(&destroyed))) {}
};

// Takes a copy because it sorts; equal ids then stand side by side.
bool isUnique(std::vector<com::wire::ObjectId> ids) {
    std::sort(ids.begin(), ids.end());
    return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

TEST(ExportTable, AnObjectSentTwiceHasOneIdAndGoesWithItsLastReference) {
    Held object;
    ExportTable table;
    IUnknown* raw = object.identity.get();
    const auto first = table.add(raw, 3);
    const auto second = table.add(raw, 0);
    EXPECT_NE(first.id, 0u);
    EXPECT_EQ(second.id, first.id);
    EXPECT_EQ(second.shapes, 3) << "the shapes are those it was first sent with";
    EXPECT_EQ(table.idOf(raw), first.id);
    EXPECT_EQ(table.size(), 1u);
    // From here the table alone keeps the object alive.
    object.identity = nullptr;

    ComPtr<IUnknown> released;
    // Releasing more than the peer holds is refused and takes nothing off the count: the two
    // single releases that follow both succeed.
    EXPECT_FALSE(table.release(first.id, 3, released)) << "the peer holds two";
    ASSERT_TRUE(table.release(first.id, 1, released));
    // Success and an empty result together mean that references remain; the object comes back only
    // with the last one.
    EXPECT_EQ(released, nullptr);
    ASSERT_NE(table.find(first.id), nullptr);
    EXPECT_EQ(table.find(first.id)->peerReferences, 1u);
    ASSERT_TRUE(table.release(first.id, 1, released));
    EXPECT_EQ(released.get(), raw);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(first.id), nullptr);
    EXPECT_FALSE(table.idOf(raw));
    EXPECT_FALSE(table.release(first.id, 1, released));
    EXPECT_FALSE(object.destroyed) << "the caller lets go of what comes back";
    released = nullptr;
    EXPECT_TRUE(object.destroyed);
}

TEST(ExportTable, IdsAreNeverGivenAgain) {
    Held kept;
    Held churned;
    ExportTable table;
    std::vector<com::wire::ObjectId> ids{table.add(kept.identity.get(), 1).id};
    // Enough cycles on one slot to use up every generation it has, and then
    // some on the slots that come after it.
    constexpr int cycles = (1 << 23) + 1000;
    // One more than the cycles, for the id of the object that stays.
    ids.reserve(cycles + 1);
    for (int i = 0; i < cycles; ++i) {
        const auto sent = table.add(churned.identity.get(), 1);
        ComPtr<IUnknown> released;
        // The object was sent once, so one release empties its entry and frees the slot for the
        // next cycle.
        ASSERT_TRUE(table.release(sent.id, 1, released));
        ids.push_back(sent.id);
    }
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
    EXPECT_TRUE(isUnique(ids));
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find(ids.front())->identity, kept.identity);
    // Looks up a sample of 84 of the 8389608 released ids. It starts at 1 because id 0 in the list
    // belongs to the object that stays.
    for (std::size_t i = 1; i < ids.size(); i += 100003)
        EXPECT_EQ(table.find(ids[i]), nullptr)
            << "a released id finds nothing, even once its slot is taken again";
}

TEST(ExportTable, ManyObjectsAreFoundByIdAndIdentityAndTheirEntriesStayPut) {
    // Both vectors get their full size at once and do not grow, since the objects keep the address
    // of the flag beside them.
    std::vector<Held> objects(5000);
    std::vector<Held> later(2500);
    ExportTable table;
    std::vector<com::wire::ObjectId> ids;
    for (Held& object : objects)
        ids.push_back(table.add(object.identity.get(), 1).id);
    // Held across 2500 releases and 2500 additions, to show that an entry does not move while it
    // is in use.
    com::remote::ExportEntry* firstEntry = table.find(ids.front());
    // Every other object goes, and as many new ones come in their slots.
    for (std::size_t i = 1; i < objects.size(); i += 2) {
        ComPtr<IUnknown> released;
        ASSERT_TRUE(table.release(ids[i], 1, released));
    }
    for (Held& object : later)
        ids.push_back(table.add(object.identity.get(), 1).id);
    EXPECT_TRUE(isUnique(ids));
    EXPECT_EQ(table.find(ids.front()), firstEntry);
    EXPECT_EQ(firstEntry->identity, objects.front().identity);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const bool kept = i % 2 == 0;
        EXPECT_EQ(table.idOf(objects[i].identity.get()).has_value(), kept) << i;
        // The odd ids must find nothing although new objects have been added since: an old id does
        // not lead to a newcomer.
        EXPECT_EQ(table.find(ids[i]) != nullptr, kept) << i;
        if (kept) {
            EXPECT_EQ(table.idOf(objects[i].identity.get()), ids[i]);
        }
    }
    for (std::size_t i = 0; i < later.size(); ++i)
        EXPECT_EQ(table.idOf(later[i].identity.get()), ids[objects.size() + i]);
    EXPECT_EQ(table.size(), 5000u);
}

TEST(ExportTable, ADisconnectedObjectKeepsItsEntryButNotItsIdentity) {
    Held object;
    Held other;
    ExportTable table;
    IUnknown* raw = object.identity.get();
    const auto sent = table.add(raw, 1);
    object.identity = nullptr;
    // The reference handed back lasts only to the end of this statement, so the object is gone by
    // the next check. Later uses of `raw` are as an address to look up, not to call.
    EXPECT_EQ(table.disconnect(raw).get(), raw);
    EXPECT_TRUE(object.destroyed) << "the table held the last reference";
    // The peer still holds its reference, so the id must keep finding an entry, only now without
    // an object.
    com::remote::ExportEntry* entry = table.find(sent.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->disconnected());
    EXPECT_EQ(entry->dispatchInterface(), nullptr);
    EXPECT_FALSE(table.idOf(raw));
    EXPECT_EQ(table.disconnect(raw), nullptr);

    const auto again = table.add(other.identity.get(), 1);
    EXPECT_NE(again.id, sent.id);
    ComPtr<IUnknown> released;
    // The peer's release of a cut object succeeds like any other, but there is nothing left to
    // hand back.
    ASSERT_TRUE(table.release(sent.id, 1, released));
    EXPECT_EQ(released, nullptr);
    EXPECT_EQ(table.idOf(other.identity.get()), again.id);
    EXPECT_EQ(table.size(), 1u);
}

TEST(ExportTable, TakeAllHandsBackTheConnectedObjectsAndForgetsEveryId) {
    Held first;
    Held second;
    Held cut;
    ExportTable table;
    std::vector<com::wire::ObjectId> ids{table.add(first.identity.get(), 1).id,
                                         table.add(second.identity.get(), 1).id,
                                         table.add(cut.identity.get(), 1).id};
    // Sent twice, this object must still come back once: three objects less the disconnected one
    // make two.
    table.add(second.identity.get(), 1);
    table.disconnect(cut.identity.get());
    const std::vector<ComPtr<IUnknown>> objects = table.takeAll();
    ASSERT_EQ(objects.size(), 2u);
    // The order in which they come back is left open.
    EXPECT_TRUE((objects[0] == first.identity && objects[1] == second.identity) ||
                (objects[1] == first.identity && objects[0] == second.identity));
    EXPECT_TRUE(table.empty());
    for (auto id : ids)
        EXPECT_EQ(table.find(id), nullptr);
    EXPECT_FALSE(table.idOf(first.identity.get()));
    // Emptying the table does not start the numbering afresh: the same object gets an id unlike
    // the three before.
    ids.push_back(table.add(first.identity.get(), 1).id);
    EXPECT_TRUE(isUnique(ids));
}

TEST(ExportTable, IdsThatWereNeverGivenFindNothing) {
    Held object;
    ExportTable table;
    const auto sent = table.add(object.identity.get(), 1);
    // Each value is near a real id or at an end of the range: zero, the next number, the upper
    // half raised by one, the lower half all ones, and all bits set.
    for (com::wire::ObjectId id :
         {com::wire::ObjectId{0}, sent.id + 1, sent.id + (com::wire::ObjectId{1} << 32),
          sent.id | 0xFFFFFFFFu, ~com::wire::ObjectId{0}})
        EXPECT_EQ(table.find(id), nullptr) << id;
    ComPtr<IUnknown> released;
    EXPECT_FALSE(table.release(0, 1, released));
}

} // namespace
