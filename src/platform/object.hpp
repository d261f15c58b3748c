#pragma once
// Objects that can be destroyed (nodes and components) and weak handles on them.

#include <memory>
#include <type_traits>

namespace ht {

/// Base of everything a weak handle can point at. The life token dies with the object
/// (or when it is destroyed at once), and every handle on it then tests empty.
class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    /// True from the moment destruction was requested (deferred or immediate).
    bool destroyRequested() const { return destroyRequested_; }

    const std::shared_ptr<char>& lifeToken() const { return life_; }

protected:
    friend class Engine;
    friend class SceneNode;
    void markDestroyRequested() { destroyRequested_ = true; }
    void endLife() { life_.reset(); }

private:
    std::shared_ptr<char> life_;
    bool destroyRequested_ = false;
};

/// A reference that does not keep its target alive and tests empty once the target is gone.
/// Copying a handle never allocates.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target) life_ = target->lifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(other.get()) {}

    /// The target, or nullptr once it has been destroyed.
    T* get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { target_ = nullptr; life_.reset(); }

    bool operator==(const Handle& o) const { return get() == o.get(); }
    bool operator!=(const Handle& o) const { return get() != o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator!=(const T* p) const { return get() != p; }

private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace ht
