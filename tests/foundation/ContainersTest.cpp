/*
 * Checks that copying an owning pointer, or a vector of them, makes new objects through the
 * virtual clone while empty entries stay null.
 */
#include "support/TestSupport.h"

#include "foundation/Containers.h"

using namespace Kelvra;

namespace
{
struct Node
{
    virtual ~Node() = default;
    virtual Node* clone() const = 0;
    int id = 0;
};

struct Leaf : Node
{
    Node* clone() const override { return new Leaf (*this); }
};

TEST (OwningPointers, CopiesCloneTheObjectKeepingItsConcreteType)
{
    OwningPointer<Node> original (new Leaf());
    original->id = 4;

    const auto copy = original;
    ASSERT_NE (copy.get(), original.get());
    EXPECT_NE (dynamic_cast<Leaf*> (copy.get()), nullptr);
    EXPECT_EQ (copy->id, 4);

    OwnedVector<Node> list;
    list.push_back (original);
    // Pushes the leaf to index 1, so the list ends up as null, leaf, null and its copy must match
    // slot by slot.
    list.insertEmpty (0);
    list.insertEmpty (10); // past the end: appended
    const auto listCopy = list;
    ASSERT_EQ (listCopy.size(), 3u);
    EXPECT_EQ (listCopy[0], nullptr);
    ASSERT_NE (listCopy[1], nullptr);
    EXPECT_NE (listCopy[1].get(), list[1].get());
    EXPECT_EQ (listCopy[1]->id, 4);
    EXPECT_EQ (listCopy[2], nullptr);
}
} // namespace
