// std::atomic_ref for a standard library that lacks it (libc++ before 19, as Debian 12, the BSDs
// and older Xcode have it). The build includes this file before every source only where a test
// program finds no std::atomic_ref (CMakeLists.txt); a library that has it keeps its own. Only
// what the program uses: relaxed or ordered loads and stores of an object suitably aligned for
// lock-free access, through the builtins GCC and clang both provide.
#pragma once

#include <atomic>
#include <type_traits>

#ifndef __cpp_lib_atomic_ref
namespace std {

template <typename T>
class atomic_ref {
    static_assert(is_integral_v<T> || is_pointer_v<T>);

  public:
    explicit atomic_ref(T& object) : object_(&object) {}

    T load(memory_order order = memory_order_seq_cst) const noexcept {
        return __atomic_load_n(object_, builtin_order(order));
    }
    void store(T value, memory_order order = memory_order_seq_cst) const noexcept {
        __atomic_store_n(object_, value, builtin_order(order));
    }

  private:
    static constexpr int builtin_order(memory_order order) {
        switch (order) {
            case memory_order_relaxed:
                return __ATOMIC_RELAXED;
            case memory_order_consume:
                return __ATOMIC_CONSUME;
            case memory_order_acquire:
                return __ATOMIC_ACQUIRE;
            case memory_order_release:
                return __ATOMIC_RELEASE;
            case memory_order_acq_rel:
                return __ATOMIC_ACQ_REL;
            default:
                return __ATOMIC_SEQ_CST;
        }
    }

    T* object_;
};

}  // namespace std
#endif
