#pragma once
// What a search remembers per state, keyed by the state's 64-bit hash: one flat array probed in
// a line, a slot the hash and a small value, so millions of states cost tens of bytes each and
// freeing them is one release. It grows by half, not double, when three quarters full: the
// largest searches hold millions of states, and two of them may run at once. Hash 0 is the empty slot's mark; a state that hashes to 0 is kept
// aside, so every hash is its own key exactly as in a map.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace solver {

template <class V> class StateTable {
    static_assert(std::is_trivially_copyable_v<V>, "values are moved as bytes when the table grows");

public:
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // The value kept for key, or null.
    V* Find(uint64_t key) {
        if (key == 0) return hasZero_ ? &zero_ : nullptr;
        if (!slots_) return nullptr;
        for (size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key) return &slots_[i].value;
            if (slots_[i].key == 0) return nullptr;
        }
    }
    const V* Find(uint64_t key) const { return const_cast<StateTable*>(this)->Find(key); }

    // Asks the processor to start reading where key would be, ahead of a Find or Insert.
    void Prefetch(uint64_t key) const {
        if (slots_ && key != 0) __builtin_prefetch(&slots_[Home(key)]);
    }

    // The value kept for key, a value-initialised one made first when there is none; second tells
    // whether it was made now. The pointer holds until the next insertion.
    std::pair<V*, bool> Insert(uint64_t key) {
        if (key == 0) {
            const bool made = !hasZero_;
            if (made) {
                hasZero_ = true;
                zero_ = V{};
                ++count_;
            }
            return {&zero_, made};
        }
        if ((count_ + 1) * 4 > capacity_ * 3) Grow();
        for (size_t i = Home(key);; i = Next(i)) {
            if (slots_[i].key == key) return {&slots_[i].value, false};
            if (slots_[i].key == 0) {
                slots_[i].key = key;
                slots_[i].value = V{};
                ++count_;
                return {&slots_[i].value, true};
            }
        }
    }
    V& operator[](uint64_t key) { return *Insert(key).first; }

    // Forgets every state and gives the memory back.
    void clear() {
        slots_.reset();
        capacity_ = count_ = 0;
        hasZero_ = false;
    }

private:
    struct Slot {
        uint64_t key;
        V value;
    };

    // The key mixed (Fibonacci hashing, so hashes whose low bits agree still spread) and scaled
    // onto the table by its top bits: any capacity works, so the table grows by half, not double.
    size_t Home(uint64_t key) const {
        return size_t((static_cast<unsigned __int128>(key * 0x9E3779B97F4A7C15ull) * capacity_) >> 64);
    }
    size_t Next(size_t i) const { return i + 1 == capacity_ ? 0 : i + 1; }

    void Grow() {
        const size_t capacity = capacity_ ? capacity_ + capacity_ / 2 : 1024;
        std::unique_ptr<Slot[]> old = std::move(slots_);
        const size_t oldCapacity = capacity_;
        slots_ = std::make_unique<Slot[]>(capacity);  // value-initialised: every key 0
        capacity_ = capacity;
        for (size_t k = 0; k < oldCapacity; ++k) {
            if (old[k].key == 0) continue;
            size_t i = Home(old[k].key);
            while (slots_[i].key != 0) i = Next(i);
            slots_[i] = old[k];
        }
    }

    std::unique_ptr<Slot[]> slots_;
    size_t capacity_ = 0, count_ = 0;
    bool hasZero_ = false;
    V zero_{};
};

}  // namespace solver
