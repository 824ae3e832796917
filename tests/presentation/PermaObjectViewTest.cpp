// The tree behind sorted and limited views, against a plain list doing the same steps.
#include "PermaObjectView.h"

#include "Object.h"

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace corvix {
namespace {

struct ViewAndList {
    TPermaObjectView view;
    std::vector<TObject*> list;

    void ExpectSame() const
    {
        ASSERT_EQ(view.Count(), int(list.size()));
        for (int i = 0; i < view.Count(); ++i) {
            ASSERT_EQ(view.At(i)->Object, list[size_t(i)]) << "at " << i;
            const auto first = std::find(list.begin(), list.end(), list[size_t(i)]);
            ASSERT_EQ(view.IndexOf(list[size_t(i)]), int(first - list.begin())) << "index of " << i;
        }
        EXPECT_EQ(view.At(view.Count()), nullptr);
    }
};

// Random insertions and removals at random places, after a bulk build, answer as the list does;
// an object held twice is found at its first place, and found again after one copy goes.
TEST(PermaObjectViewTest, InsertRemoveAndIndexAgreeWithAList)
{
    std::vector<TObject> objects(301);  // the last is never in the view
    std::mt19937 random(7);
    for (const bool withDuplicates : {false, true}) {
        SCOPED_TRACE(withDuplicates ? "an object held twice" : "each object once");
        ViewAndList v;
        for (int i = 0; i < 100; ++i)
            v.list.push_back(&objects[size_t(i)]);
        if (withDuplicates)
            v.list.push_back(&objects[5]);
        v.view.Assign(v.list, {});
        v.ExpectSame();
        int next = 100;
        for (int step = 0; step < 600; ++step) {
            if (random() % 3 != 0 && next < 300) {
                const int index = int(random() % (v.list.size() + 1));
                v.view.Insert(index, &objects[size_t(next)], nullptr);
                v.list.insert(v.list.begin() + index, &objects[size_t(next)]);
                ++next;
            } else if (!v.list.empty()) {
                TObject* object = v.list[random() % v.list.size()];
                const auto at = std::find(v.list.begin(), v.list.end(), object);
                ASSERT_EQ(v.view.Remove(object), int(at - v.list.begin()));
                v.list.erase(at);
            }
            if (step % 50 == 0)
                v.ExpectSame();
        }
        v.ExpectSame();
        EXPECT_EQ(v.view.Remove(&objects[300]), -1);
    }
}

// The sorted place: the index of an equal key, else the one before which the key goes; an empty
// view places everything at 0.
TEST(PermaObjectViewTest, SortedPositionFindsEqualKeysAndGaps)
{
    std::vector<TObject> objects(10);
    std::vector<int> keys = {10, 20, 20, 30, 40, 50, 60};
    TPermaObjectView view;
    EXPECT_EQ(view.SortedPosition([](TObject*) { return 0; }), 0);
    std::vector<TObject*> list;
    for (size_t i = 0; i < keys.size(); ++i)
        list.push_back(&objects[i]);
    view.Assign(list, {});
    auto keyOf = [&](TObject* object) { return keys[size_t(object - objects.data())]; };
    const std::pair<int, std::vector<int>> cases[] = {
        {5, {0}}, {10, {0}}, {15, {1}}, {20, {1, 2}}, {25, {3}}, {60, {6}}, {65, {7}},
    };
    for (const auto& [key, places] : cases) {
        SCOPED_TRACE(key);
        const int place = view.SortedPosition([&](TObject* other) { return keyOf(other) - key; });
        EXPECT_NE(std::find(places.begin(), places.end(), place), places.end()) << place;
    }
}

}  // namespace
}  // namespace corvix
