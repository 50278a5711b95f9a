// The values a thread computed last from a key, kept so that the same key
// gives them again without the computation (one compute-all asks for the
// same colour temperature's spectra, locus points and reference values many
// times, and a steady light asks again capture after capture).
#pragma once

#include <cstring>
#include <type_traits>

// The last N (key, value) pairs kept; the oldest gives way. Keys are
// compared bit for bit (+0 and -0 differ, a NaN matches itself): for a value
// that is a function of its key alone, a kept value is exactly what the
// computation would give again. A key is a plain value without padding (a
// float, an array of floats).
template <typename Key, typename Value, int N>
class TKeptValues {
    static_assert(std::is_trivially_copyable_v<Key>);

public:
    // The value kept for key; null when none is.
    const Value* Find(const Key& key) const {
        for (const Slot& s : slots_)
            if (s.Valid && std::memcmp(&s.K, &key, sizeof(Key)) == 0) return &s.V;
        return nullptr;
    }
    // Keeps value for key in place of the oldest; the kept copy.
    const Value& Keep(const Key& key, const Value& value) {
        Slot& s = slots_[next_];
        next_ = (next_ + 1) % N;
        std::memcpy(&s.K, &key, sizeof(Key));
        s.V = value;
        s.Valid = true;
        return s.V;
    }

private:
    struct Slot {
        bool Valid = false;
        Key K;
        Value V;
    };
    Slot slots_[N];
    int next_ = 0;
};
