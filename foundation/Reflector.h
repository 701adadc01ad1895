#pragma once

#include "foundation/Atomic.h"
#include "foundation/Containers.h"
#include "foundation/Version.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace juce
{
class AudioProcessorParameter;
}

namespace Kelvra
{
class Reflector;

/** The one serialisation interface. A persistent type writes one operation,
    `void reflect (Kelvra::Reflector& r)`, that names its values and children; the reflector it is
    given decides whether they are saved or loaded, and where they live (a JSON document or a
    juce::ValueTree). Loading never fails on something missing: an absent value or child leaves
    the field as it was.

    A child reflector belongs to its parent. Loaders (and the tree saver) keep only the child they
    returned last, so a reflect operation finishes one child before asking its parent for the
    next. All reflectors are used on one thread at a time (normally the message thread). */
class ReflectorBase
{
public:
    /** Set by whoever creates the root reflector and copied into every child. */
    struct Context
    {
        int32_t scope = 0;  // 1 only while the whole plug-in state goes to or comes from the host
        int32_t origin = 0; // originStateBlob, originUndo or 0

        static constexpr int32_t wholeState = 1;
        static constexpr int32_t originStateBlob = 2;
        static constexpr int32_t originUndo = 3;
    };

    /** The tagged value that crosses the interface. */
    struct Value
    {
        enum Kind : int32_t
        {
            boolKind = 0,
            intKind = 1,
            doubleKind = 2,
            textKind = 3,
            noneKind = 4
        };

        Kind kind = noneKind;
        bool boolValue = false;
        int64_t intValue = 0;
        double doubleValue = 0.0;
        std::string text; // UTF-8

        static Value none() { return {}; }
        static Value fromBool (bool b);
        static Value fromInt (int64_t i);
        static Value fromDouble (double d);
        static Value fromText (std::string utf8);
        static Value fromText (const juce::String& s) { return fromText (s.toStdString()); }

        bool isNone() const noexcept { return kind == noneKind; }

        /** The value as text: the text itself, 1 or 0 for a bool, numbers in decimal (doubles with
            enough digits to read back the same number); empty for none. */
        juce::String toString() const;
    };

    explicit ReflectorBase (Context contextToUse) : context (contextToUse) {}
    virtual ~ReflectorBase() = default;

    /** True for loaders. */
    virtual bool isLoading() const { return false; }
    /** Saver: a new child called `name`. Loader: the child called `name`, or null. */
    virtual Reflector* getChild (const std::string& name);
    /** Loader: the index-th child whatever its name (use indices below getNumChildren()). */
    virtual Reflector* getChildAt (int index);
    /** Saver: the next element of a list (a JSON array). Loader: as getChild. */
    virtual Reflector* getArrayChild (const std::string& name);
    /** Saver: writes a named value. Loader: ignored. */
    virtual void setValue (const std::string& name, const Value& value);
    /** Saver: writes a host parameter's value, by default as the text Reflector::value saves. A
        saver that only tells documents apart may take something cheaper to make that changes
        whenever that text does. Loader: ignored. */
    virtual void setParameterValue (const std::string& name, const juce::AudioProcessorParameter& parameter);
    /** Loader: the named value, or none. Saver: none. */
    virtual Value getValue (const std::string& name);
    /** Loader: the name of the index-th child; empty when there is none. */
    virtual std::string getChildName (int index);
    /** Loader: the number of children (members or elements). Saver: 0. */
    virtual int getNumChildren();
    /** Loader: whether the node can be read as a list of elements (a text, a number or a bool
        cannot; an empty list, saved as nothing at all, can). */
    virtual bool isListNode();

    const Context& getContext() const noexcept { return context; }

    Context context;

    JUCE_DECLARE_NON_COPYABLE (ReflectorBase)
};

namespace Serializing
{
    /** A host parameter whose display text is rounded ("-6.02 dB") offers another text to be
        saved as: one its own text parser reads back as exactly the value it holds, so a saved and
        loaded state gives the host the very same values. */
    class ExactText
    {
    public:
        virtual ~ExactText() = default;

        /** The text to save the current value as. */
        virtual juce::String getSavedText() const = 0;

        /** A number that changes whenever the saved text does, far cheaper to make than the text
            (what the parameter's text is made from); none when there is no such number. */
        virtual std::optional<uint64_t> getSavedKey() const { return std::nullopt; }

        /** Loading: sets the value a saved text names, telling no one; false leaves it to the
            parameter's own text parser. */
        virtual bool loadSavedText (const juce::String&) { return false; }
    };

    /** A number that changes whenever the text Reflector::value saves `parameter` as does: an
        ExactText parameter's saved key, or the bits of the value of one saved as the display text
        of its value; none for an ExactText parameter without a key. */
    std::optional<uint64_t> getSavedKeyOf (const juce::AudioProcessorParameter& parameter);

    /** The bits of a float, as a saved key. */
    uint64_t keyOf (float value) noexcept;

    /** Reads a base-10 integer from the start of `text` (leading white space and a sign
        allowed; the rest ignored). No digits, or a value outside the 32-bit range, gives 0. */
    int parseInteger (const std::string& text);

    /** Reads a decimal floating-point number from the start of `text` (leading white space, sign,
        fraction and exponent; the rest ignored). No number, or one outside the double's range,
        gives 0. Does not depend on the C locale. */
    double parseNumber (const std::string& text);

    /** Runs `object`'s own reflect operation: its member `reflect (Reflector&)`, or else a free
        `reflect (T&, Reflector&)` found next to the type. */
    template <typename T>
    void reflectObject (T& object, Reflector& r);
} // namespace Serializing

class Reflector : public ReflectorBase
{
public:
    using ReflectorBase::ReflectorBase;

    /** Value fields. Saving writes the field; loading reads it: a missing value keeps the field,
        a value of the field's own kind is taken, text goes through the text rules
        (Serializing::parseInteger / parseNumber; a bool is true when the integer is above 0).
        Numbers are converted between numeric fields (an integer field clamps to its range); a
        number is not taken by a text field. Returns true when the field was written or read. */
    bool value (const std::string& name, juce::String& field);
    bool value (const std::string& name, bool& field);
    bool value (const std::string& name, int& field);
    bool value (const std::string& name, float& field);
    bool value (const std::string& name, double& field);
    bool value (const std::string& name, Version& field);

    /** A value shared with other threads: saved from its current value, loaded with an atomic
        exchange (T is bool, int, float or double). */
    template <typename T>
    bool value (const std::string& name, Atomic<T>& field)
    {
        auto copy = field.get();

        if (! value (name, copy))
            return false;

        if (isLoading())
            field.exchange (copy);

        return true;
    }

    /** A host parameter, stored as the text of its current value (at most 500 characters; a
        Serializing::ExactText parameter's saved text). Loading a present value sets the parameter
        from that text without notifying the host. */
    bool value (const std::string& name, juce::AudioProcessorParameter& parameter);

    /** Reflects `object` inside the child called `name`; a loader without that child leaves the
        object unchanged. */
    template <typename T>
    void addChild (const std::string& name, T&& object)
    {
        if (auto* child = getChild (name))
            Serializing::reflectObject (object, *child);
    }
};

namespace Serializing
{
    /** One integer under the key "value" (the element of an integer list). */
    void reflectValue (int& number, Reflector& r);

    /** A file as one text value "path" holding its full path. Loading a missing or relative
        path gives the empty file. */
    void reflect (juce::File& file, Reflector& r);

    namespace Detail
    {
        template <typename T, typename = void>
        struct HasReflectMember : std::false_type
        {
        };

        template <typename T>
        struct HasReflectMember<T, std::void_t<decltype (std::declval<T&>().reflect (std::declval<Reflector&>()))>>
            : std::true_type
        {
        };

        template <typename P>
        struct PointerTraits
        {
            static constexpr bool isPointer = false;
        };

        template <typename T>
        struct PointerTraits<OwningPointer<T>>
        {
            static constexpr bool isPointer = true;
            using Pointee = T;
            template <typename Concrete>
            static void create (OwningPointer<T>& p) { p.reset (new Concrete()); }
        };

        template <typename T, typename D>
        struct PointerTraits<std::unique_ptr<T, D>>
        {
            static constexpr bool isPointer = true;
            using Pointee = T;
            template <typename Concrete>
            static void create (std::unique_ptr<T, D>& p) { p.reset (new Concrete()); }
        };

        template <typename T>
        struct PointerTraits<std::shared_ptr<T>>
        {
            static constexpr bool isPointer = true;
            using Pointee = T;
            template <typename Concrete>
            static void create (std::shared_ptr<T>& p) { p = std::make_shared<Concrete>(); }
        };

        template <typename C, typename = void>
        struct CanResize : std::false_type
        {
        };

        template <typename C>
        struct CanResize<C, std::void_t<decltype (std::declval<C&>().resize (std::size_t {}))>> : std::true_type
        {
        };

        template <typename C, typename = void>
        struct CanClear : std::false_type
        {
        };

        template <typename C>
        struct CanClear<C, std::void_t<decltype (std::declval<C&>().clear())>> : std::true_type
        {
        };

        template <typename E, bool = PointerTraits<E>::isPointer>
        struct ElementOf
        {
            using Type = E;
        };

        template <typename E>
        struct ElementOf<E, true>
        {
            using Type = typename PointerTraits<E>::Pointee;
        };
    } // namespace Detail

    template <typename T>
    void reflectObject (T& object, Reflector& r)
    {
        if constexpr (Detail::HasReflectMember<T>::value)
            object.reflect (r);
        else
            reflect (object, r);
    }

    /** One candidate of a polymorphic member, called once per candidate type in a fixed order.
        Loading: when a child called `typeName` exists, the pointer gets a new Concrete that is
        loaded from it (with several candidates present, the last one asked for wins). Saving:
        when the object held is a Concrete, it is written into a child called `typeName`.
        Ptr is OwningPointer<Base>, RefCounted<Base> (std::shared_ptr) or std::unique_ptr<Base>.
        The candidate is reflected with `reflectConcrete (Concrete&, Reflector& child)`. */
    template <typename Concrete, typename Ptr, typename ReflectFunc>
    void addPoly (Reflector& r, const std::string& typeName, Ptr& pointer, ReflectFunc&& reflectConcrete)
    {
        using Traits = Detail::PointerTraits<Ptr>;
        static_assert (Traits::isPointer, "addPoly needs an owning or shared pointer");

        if (r.isLoading())
        {
            if (auto* child = r.getChild (typeName))
            {
                Traits::template create<Concrete> (pointer);
                reflectConcrete (static_cast<Concrete&> (*pointer), *child);
            }

            return;
        }

        if (auto* concrete = dynamic_cast<Concrete*> (pointer.get()))
            if (auto* child = r.getChild (typeName))
                reflectConcrete (*concrete, *child);
    }

    /** addPoly that reflects the candidate with its own reflect operation. */
    template <typename Concrete, typename Ptr>
    void addPoly (Reflector& r, const std::string& typeName, Ptr& pointer)
    {
        addPoly<Concrete> (r, typeName, pointer, [] (Concrete& concrete, Reflector& child) { reflectObject (concrete, child); });
    }
} // namespace Serializing

/** Reflects a list as one child holding one child per element (a JSON array). Reflect it with
    `r.addChild (name, ChildContainerSerializer { elementName, list })`.

    Loading: a stored node that is no list (a text or a number where the elements belong) leaves
    the list as it was. Otherwise clears the list first when `clearFirst` is set, resizes it to
    the number of stored elements, but to no more than the list's limit (`atMost`; stored
    elements beyond it are ignored; lists without resize() keep their size; an empty list
    empties it) and loads element i from the i-th stored child, whatever its name; an empty owned
    entry gets a default-constructed object first.
    Saving: writes each element, in order, as a list element called `elementName`; empty owned
    entries are skipped. Integer elements are stored as {"value": n}; other elements with their
    own reflect operation, or with `reflectElement` when one is given. */
template <typename C>
struct ChildContainerSerializer
{
    using Entry = typename C::value_type;
    using Element = typename Serializing::Detail::ElementOf<Entry>::Type;
    using ElementFunc = std::function<void (Element&, Reflector&)>;

    ChildContainerSerializer (std::string elementNameToUse, C& containerToUse, bool clearFirstToUse = false, ElementFunc elementFunc = {})
        : elementName (std::move (elementNameToUse)), container (containerToUse), clearFirst (clearFirstToUse), reflectElement (std::move (elementFunc))
    {
    }

    /** The most elements loading gives the list: what a file holds beyond that is ignored. */
    ChildContainerSerializer&& atMost (int limit) &&
    {
        maxElements = std::max (0, limit);
        return std::move (*this);
    }

    std::string elementName;
    C& container;
    bool clearFirst = false;
    ElementFunc reflectElement;
    int maxElements = std::numeric_limits<int>::max();

    void reflect (Reflector& r)
    {
        using Traits = Serializing::Detail::PointerTraits<Entry>;

        if (r.isLoading())
        {
            if (! r.isListNode())
                return;

            const auto numStored = std::min (std::max (0, r.getNumChildren()), maxElements);

            if constexpr (Serializing::Detail::CanClear<C>::value)
                if (clearFirst)
                    container.clear();

            if constexpr (Serializing::Detail::CanResize<C>::value)
                container.resize ((std::size_t) numStored);

            for (int i = 0; i < numStored && (std::size_t) i < (std::size_t) container.size(); ++i)
            {
                auto* stored = r.getChildAt (i);

                if (stored == nullptr)
                    continue;

                auto& entry = container[(std::size_t) i];

                if constexpr (Traits::isPointer)
                {
                    if (entry == nullptr)
                    {
                        if constexpr (std::is_default_constructible_v<Element>)
                            Traits::template create<Element> (entry);
                        else
                            continue;
                    }

                    reflectOne (*entry, *stored);
                }
                else
                {
                    reflectOne (entry, *stored);
                }
            }

            return;
        }

        for (std::size_t i = 0; i < (std::size_t) container.size(); ++i)
        {
            auto& entry = container[i];

            if constexpr (Traits::isPointer)
            {
                if (entry == nullptr)
                    continue;

                if (auto* stored = r.getArrayChild (elementName))
                    reflectOne (*entry, *stored);
            }
            else
            {
                if (auto* stored = r.getArrayChild (elementName))
                    reflectOne (entry, *stored);
            }
        }
    }

private:
    void reflectOne (Element& element, Reflector& r)
    {
        if (reflectElement)
            reflectElement (element, r);
        else if constexpr (std::is_same_v<Element, int>)
            Serializing::reflectValue (element, r);
        else
            Serializing::reflectObject (element, r);
    }
};

} // namespace Kelvra
