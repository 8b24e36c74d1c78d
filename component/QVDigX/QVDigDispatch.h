// The component's entry point and its two selector tables.
//
// Each table row holds a typed thunk, which unpacks a parameter block into the arguments of one
// QVDIG_DATA_ function and calls it, and the ProcInfo of that function: the parameter sizes in the
// 32-bit layout the component calls were defined with (2 bits per value: 0 none, 1 one byte,
// 2 two bytes, 3 four bytes; bits 4-5 the result, then each parameter from bit 6 on, the instance
// storage first). The ProcInfo stays data; `thunkProcInfo` is the same description derived from
// the function's own parameter types, so that the two can be checked against each other.
#pragma once

#include "QVDigX/QVDigBaseClass.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#define QVDIG_EXPORT extern "C" __attribute__((visibility("default")))

struct QVDigDispatchRow {
    enum Kind : std::int8_t {
        kCall = 0,
        kNotImplemented = -1, // badComponentSelector
        kAnswerNoErr = -2,    // noErr without a call
    };
    ComponentFunctionThunk function;
    ProcInfoType procInfo;
    ProcInfoType thunkProcInfo;
    Kind kind;
    const char* name;
};

constexpr int kQVDigStandardTableSize = 4;   // selectors -4 to -1
constexpr int kQVDigDigitizerTableSize = 98; // selectors 0 to 97

const QVDigDispatchRow* QVDigStandardTable();
const QVDigDispatchRow* QVDigDigitizerTable();

// The row a selector leads to, or null for a selector outside both tables.
const QVDigDispatchRow* QVDigRowForSelector(SInt16 selector);

// --- ProcInfo of a function type in the 32-bit model --------------------------------------------

namespace QVDigProcInfo {

template <class T>
constexpr ProcInfoType SizeCode()
{
    constexpr std::size_t size = std::is_pointer_v<T> ? 4 : sizeof(T);
    static_assert(size == 1 || size == 2 || size == 4, "a component parameter is 1, 2 or 4 bytes");
    return size == 1 ? 1 : size == 2 ? 2 : 3;
}

template <class R, class... Args>
constexpr ProcInfoType Of(R (*)(Args...))
{
    ProcInfoType info = SizeCode<R>() << 4;
    int shift = 6;
    ((info |= SizeCode<Args>() << shift, shift += 2), ...);
    return info;
}

} // namespace QVDigProcInfo

// --- Typed thunks -------------------------------------------------------------------------------

template <auto F>
struct QVDigThunk;

template <class... Args, ComponentResult (*F)(Handle, Args...)>
struct QVDigThunk<F> {
    static ComponentResult Call(ComponentParameters* params, Handle storage)
    {
        // A block with fewer arguments than the function takes is a caller's fault; refuse it
        // rather than call with made-up values.
        if (params->Count() < static_cast<int>(sizeof...(Args)))
            return paramErr;
        return CallWith(params, storage, std::index_sequence_for<Args...>{});
    }

private:
    template <std::size_t... I>
    static ComponentResult CallWith(ComponentParameters* params, Handle storage,
                                    std::index_sequence<I...>)
    {
        (void)params;
        return F(storage, ComponentCall::FromSlot<Args>(params->params[I])...);
    }
};

// --- Exported entry points ----------------------------------------------------------------------

QVDIG_EXPORT ComponentResult QVDIG_DATA_ComponentDispatch(ComponentParameters* params,
                                                          Handle storage);
QVDIG_EXPORT ComponentResult QVDIG_DATA_Open(Handle storage, ComponentInstance self);
QVDIG_EXPORT ComponentResult QVDIG_DATA_Close(Handle storage, ComponentInstance self);
QVDIG_EXPORT ComponentResult QVDIG_DATA_CanDo(Handle storage, SInt16 selector);
QVDIG_EXPORT ComponentResult QVDIG_DATA_Version(Handle storage);
QVDIG_EXPORT ComponentResult QVDIG_DATA_OpenInitialize(Handle storage);
