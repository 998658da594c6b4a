// The parts of the C++ library that were built to throw, in forms that do
// not: the program is built without exceptions and catches nothing, and the
// library's own would link in the unwinder and the whole of exception
// handling, more than the rest of the exe. What would have been thrown ends
// the program at once with abort(), as the exception nobody caught did
// before; the converters go with it, in their kill-on-close job.
#include <cstdlib>
#include <new>
#include <string>

// The library's operator delete frees with free(), which is how these
// allocate. The nothrow forms answer nullptr out of memory, which their
// callers check.
void* operator new(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        std::abort();
    return block;
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size ? size : 1);
}

// What the containers call where they would throw: a string or vector asked
// to grow past its largest size, an allocator asked for more than it can
// count, a string made from a null pointer, an index out of range. Should the
// library's definitions be linked in after all, the link fails on the
// duplicates.
namespace std {

void __throw_bad_alloc()
{
    std::abort();
}

void __throw_bad_array_new_length()
{
    std::abort();
}

void __throw_length_error(const char*)
{
    std::abort();
}

void __throw_logic_error(const char*)
{
    std::abort();
}

void __throw_out_of_range_fmt(const char*, ...)
{
    std::abort();
}

}  // namespace std

// The strings' members, instantiated here without exceptions: the library's
// own instances catch and rethrow, which would bring exception handling in.
template class std::basic_string<char>;
template class std::basic_string<wchar_t>;
