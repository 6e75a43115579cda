/*
 * Checks that a RefArray skips null entries, keeps the others in order, answers null past its end
 * and gives back its reference to each element when it is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Integer.h"
#include "engine/base/RefArray.h"

using namespace engine;

TEST(RefArray, HoldsItsElementsInOrderAndReleasesThemWhenItGoes) {
    AutoreleasePool::getInstance()->clear();
    Integer* first = Integer::create(7);
    Integer* second = Integer::create(-3);
    first->retain();
    second->retain();

    RefArray* array = RefArray::createWithObjects({first, nullptr, second});
    array->retain();
    // Draining the pool drops the references create() left there, so the counts below are exact:
    // one from each retain() here and one from the array.
    AutoreleasePool::getInstance()->clear();

    ASSERT_EQ(array->count(), 2u);
    EXPECT_EQ(array->getObjectAtIndex(0), first);
    EXPECT_EQ(array->getObjectAtIndex(1), second);
    EXPECT_EQ(array->getObjectAtIndex(2), nullptr);
    EXPECT_EQ(static_cast<Integer*>(array->getObjectAtIndex(1))->getValue(), -3);
    // Ours plus the array's.
    EXPECT_EQ(first->getReferenceCount(), 2u);

    array->release();
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}
