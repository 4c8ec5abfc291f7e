#pragma once

#include <utility>

// The owner of published fields: told of every assignment, whatever the new value.
class ChangeNotifier {
public:
    virtual void fieldChanged() = 0;

protected:
    ~ChangeNotifier() = default;
};

// One published field of the store. Every assignment, and every change made through its
// helpers, tells the owner; reading never does.
template <typename T>
class Published {
public:
    explicit Published(ChangeNotifier& owner, T initial = T{}) : owner_(&owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    Published& operator=(T value)
    {
        value_ = std::move(value);
        owner_->fieldChanged();
        return *this;
    }

    // Assigns and gives back the value it replaces.
    T exchange(T value)
    {
        T old = std::exchange(value_, std::move(value));
        owner_->fieldChanged();
        return old;
    }

    const T& operator()() const { return value_; }
    const T* operator->() const { return &value_; }

    // Maps and sets: whether a key has an entry.
    template <typename K>
    bool contains(const K& key) const
    {
        return value_.find(key) != value_.end();
    }

    // Maps: the entry of a key, or null when there is none.
    template <typename K, typename M = T>
    const typename M::mapped_type* entry(const K& key) const
    {
        const auto it = value_.find(key);
        return it == value_.end() ? nullptr : &it->second;
    }

    // Changes the value in place; counts as one assignment.
    template <typename F>
    void update(F&& change)
    {
        std::forward<F>(change)(value_);
        owner_->fieldChanged();
    }

    // Maps: sets the entry of a key.
    template <typename K, typename V>
    void put(K&& key, V&& value)
    {
        update([&](T& map) { map.insert_or_assign(std::forward<K>(key), std::forward<V>(value)); });
    }

    // Sets: adds a key.
    template <typename K>
    void insert(K&& key)
    {
        update([&](T& set) { set.insert(std::forward<K>(key)); });
    }

    // Maps and sets: removes the entry of a key.
    template <typename K>
    void remove(const K& key)
    {
        update([&](T& container) { container.erase(key); });
    }

private:
    ChangeNotifier* owner_;
    T value_;
};
