#include "client/lib/threadstack/signalstack.h"

#include <csignal>
#include <cstdlib>

namespace {

// Room for the crash handler (it writes a dump with a few system calls and no allocation).
constexpr size_t StackSize = 64 * 1024;

struct ThreadSignalStack
{
    void *memory = nullptr;

    ~ThreadSignalStack()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory);
    }
};

thread_local ThreadSignalStack t_stack;

} // namespace

bool giveThreadSignalStack()
{
    if (t_stack.memory)
        return true;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
        return true; // one given by someone else (a sanitizer's runtime)
    void *memory = std::malloc(StackSize);
    if (!memory)
        return false;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = StackSize;
    if (::sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return false;
    }
    t_stack.memory = memory;
    return true;
}
