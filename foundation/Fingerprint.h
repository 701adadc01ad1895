#pragma once

#include "foundation/Reflector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Kelvra::Serializing
{
/** A saver that keeps nothing of what it is given: every child asked for, every name and every
    value goes into one running 64-bit hash, in the order given. A reflect operation that gives the
    same children and values gives the same print; one whose saved document would differ gives
    another print (but for a chance of one in 2^64). Cheaper than saving: no document is built.

    Children are kept and reused from walk to walk, so the fingerprint itself allocates nothing
    once its first walk has run (the values the reflect operation makes on its way, it still
    makes); like the tree saver, it expects a reflect operation to finish one child before asking
    its parent for the next.

        fingerprint.restart();
        object.reflect (fingerprint);
        const auto print = fingerprint.get(); */
class Fingerprint : public Reflector
{
public:
    explicit Fingerprint (Context contextToUse);
    ~Fingerprint() override;

    /** Starts a new walk (the root only). */
    void restart();
    /** The print of everything given since the last restart (the root only). */
    uint64_t get() const noexcept { return root->hash; }

    /** Adds data of one's own to the print (the length counts too). */
    void add (const void* data, size_t size);
    void add (uint64_t number);

    bool isLoading() const override { return false; }
    Reflector* getChild (const std::string& name) override;
    Reflector* getArrayChild (const std::string& name) override;
    void setValue (const std::string& name, const Value& value) override;
    /** A parameter's saved key when it has one (see ExactText), else its normalised value when its
        saved text is the display text of that value, else its saved text. */
    void setParameterValue (const std::string& name, const juce::AudioProcessorParameter& parameter) override;

private:
    Fingerprint (Context contextToUse, Fingerprint& rootToUse);
    Fingerprint* makeChild (uint64_t kind, const std::string& name);
    void mix (uint64_t word) noexcept;

    Fingerprint* root;
    uint64_t node = 0;
    std::unique_ptr<Fingerprint> child;

    // The root's only.
    uint64_t hash = 0;
    uint64_t nodes = 0;

    JUCE_DECLARE_NON_COPYABLE (Fingerprint)
};
} // namespace Kelvra::Serializing
