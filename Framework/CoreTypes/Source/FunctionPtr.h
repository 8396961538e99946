#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

// The stored form of a callback: the object it is bound to and the raw bytes
// of the function or member-function pointer. Keeping the raw bytes lets
// callbacks be compared for equality whatever they call.
class TFunctorData
{
public:
  enum { kSizeOfMemberFuncPtr = 16 };

  TFunctorData()
    : mpCallee(nullptr)
  {
    std::memset(mFuncPtrData, 0, sizeof(mFuncPtrData));
  }

  TFunctorData(void* pCallee, const void* pFunctionPtrData, size_t Size)
    : mpCallee(pCallee)
  {
    if (Size > (size_t)kSizeOfMemberFuncPtr)
    {
      Size = kSizeOfMemberFuncPtr;
    }

    std::memcpy(mFuncPtrData, pFunctionPtrData, Size);
    std::memset(mFuncPtrData + Size, 0, kSizeOfMemberFuncPtr - Size);
  }

  void* Callee() const { return mpCallee; }
  const unsigned char* FunctionPtrData() const { return mFuncPtrData; }

private:
  void* mpCallee;
  unsigned char mFuncPtrData[kSizeOfMemberFuncPtr];
};

inline bool operator==(const TFunctorData& First, const TFunctorData& Second)
{
  return First.Callee() == Second.Callee() &&
    std::memcmp(First.FunctionPtrData(), Second.FunctionPtrData(),
      TFunctorData::kSizeOfMemberFuncPtr) == 0;
}

inline bool operator!=(const TFunctorData& First, const TFunctorData& Second)
{
  return !(First == Second);
}

// A callback value: a plain function or a member function bound to an object.
//
// Two function pointers are equal when their functor data are equal, so two
// pointers bound to the same member function of the same object compare equal
// (handlers are removed by value that way). An unset pointer does nothing and
// returns R's zero value.
template <typename R, typename... Args>
class TFunctionPtr
{
public:
  typedef R (*TThunk)(const TFunctorData& FunctorData, Args... args);

  TFunctionPtr()
    : mThunk(&SNoopThunk) { }

  TFunctionPtr(R (*pFunction)(Args...))
    : mThunk(pFunction ? &SFuncThunk : &SNoopThunk),
      mFunctorData(nullptr, &pFunction, sizeof(pFunction)) { }

  // Bound to a member function of TClass, called on pObject (which may be of
  // a subclass of TClass). Virtual members dispatch through the object.
  template <class TObject, class TClass>
  TFunctionPtr(TObject* pObject, R (TClass::*pMemberFunction)(Args...))
    : mThunk(&SMemberThunk<TClass, R (TClass::*)(Args...)>),
      mFunctorData(static_cast<TClass*>(pObject),
        &pMemberFunction, sizeof(pMemberFunction))
  {
    static_assert(sizeof(pMemberFunction) <= TFunctorData::kSizeOfMemberFuncPtr,
      "member function pointer does not fit the functor data");
  }

  template <class TObject, class TClass>
  TFunctionPtr(const TObject* pObject, R (TClass::*pMemberFunction)(Args...) const)
    : mThunk(&SConstMemberThunk<TClass, R (TClass::*)(Args...) const>),
      mFunctorData(const_cast<TClass*>(static_cast<const TClass*>(pObject)),
        &pMemberFunction, sizeof(pMemberFunction))
  {
    static_assert(sizeof(pMemberFunction) <= TFunctorData::kSizeOfMemberFuncPtr,
      "member function pointer does not fit the functor data");
  }

  R Call(Args... args) const
  {
    return mThunk(mFunctorData, std::forward<Args>(args)...);
  }

  R operator()(Args... args) const
  {
    return mThunk(mFunctorData, std::forward<Args>(args)...);
  }

  bool IsSet() const { return mThunk != &SNoopThunk; }
  explicit operator bool() const { return IsSet(); }

  const TFunctorData& FunctorData() const { return mFunctorData; }

  bool operator==(const TFunctionPtr& Other) const
  {
    return mFunctorData == Other.mFunctorData;
  }

  bool operator!=(const TFunctionPtr& Other) const
  {
    return !(mFunctorData == Other.mFunctorData);
  }

  static R SNoopThunk(const TFunctorData&, Args...)
  {
    return R();
  }

  static R SFuncThunk(const TFunctorData& FunctorData, Args... args)
  {
    R (*pFunction)(Args...);
    std::memcpy(&pFunction, FunctorData.FunctionPtrData(), sizeof(pFunction));
    return pFunction(std::forward<Args>(args)...);
  }

private:
  template <class TClass, typename TMemberFunction>
  static R SMemberThunk(const TFunctorData& FunctorData, Args... args)
  {
    TMemberFunction pMemberFunction;
    std::memcpy(&pMemberFunction, FunctorData.FunctionPtrData(), sizeof(pMemberFunction));
    TClass* pCallee = static_cast<TClass*>(FunctorData.Callee());
    return (pCallee->*pMemberFunction)(std::forward<Args>(args)...);
  }

  template <class TClass, typename TMemberFunction>
  static R SConstMemberThunk(const TFunctorData& FunctorData, Args... args)
  {
    TMemberFunction pMemberFunction;
    std::memcpy(&pMemberFunction, FunctorData.FunctionPtrData(), sizeof(pMemberFunction));
    const TClass* pCallee = static_cast<const TClass*>(FunctorData.Callee());
    return (pCallee->*pMemberFunction)(std::forward<Args>(args)...);
  }

  TThunk mThunk;
  TFunctorData mFunctorData;
};
