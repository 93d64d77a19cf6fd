#pragma once

// Included by Object.h after TObject; declares a class's published
// properties in its DeclareProperties function:
//
//   void TKsLabel::DeclareProperties(TPropertyTable<TKsLabel>& p)
//   {
//       p.Enum("Alignment", AlignmentType(), &TKsLabel::Alignment, &TKsLabel::SetAlignment).Default(0);
//       p.String("Caption", &TKsLabel::Caption, &TKsLabel::SetCaption, types::KS_CAPTION_TRANSLATE());
//   }
//
// Getters are const member functions (or callables taking const T&), setters
// member functions taking one value (or callables taking T& and the value);
// nullptr as setter makes the property read-only.

#include "platform/component/ClassInfo.h"
#include "platform/component/Event.h"
#include "platform/component/PropValue.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace orv::platform::component {

namespace detail {

template <class S> struct SetterArg;
template <class C, class R, class A> struct SetterArg<R (C::*)(A)> { using type = std::decay_t<A>; };
template <class L, class R, class O, class A> struct SetterArg<R (L::*)(O, A) const> { using type = std::decay_t<A>; };
template <class L, class R, class O, class A> struct SetterArg<R (L::*)(O, A)> { using type = std::decay_t<A>; };

template <class S, class = void>
struct SetterArgOf : SetterArg<decltype(&S::operator())> {};
template <class S>
struct SetterArgOf<S, std::enable_if_t<std::is_member_function_pointer_v<S>>> : SetterArg<S> {};

template <class R>
TPropValue ToValue(const R& r)
{
    if constexpr (std::is_same_v<R, bool>)
        return TPropValue(r);
    else if constexpr (std::is_same_v<R, char>)
        return TPropValue(static_cast<int64_t>(static_cast<unsigned char>(r))); // single-byte text: 0..255
    else if constexpr (std::is_enum_v<R> || std::is_integral_v<R>)
        return TPropValue(static_cast<int64_t>(r));
    else if constexpr (std::is_floating_point_v<R>)
        return TPropValue(static_cast<double>(r));
    else if constexpr (std::is_pointer_v<R>)
        return TPropValue(static_cast<TObject*>(const_cast<std::remove_const_t<std::remove_pointer_t<R>>*>(r)));
    else if constexpr (std::is_same_v<R, TMethod>)
        return TPropValue(r);
    else
        return TPropValue(std::string(r));
}

template <class A>
A FromValue(const TPropValue& v)
{
    if constexpr (std::is_same_v<A, bool>)
        return v.AsBool();
    else if constexpr (std::is_enum_v<A> || std::is_integral_v<A>)
        return static_cast<A>(v.AsInt64());
    else if constexpr (std::is_floating_point_v<A>)
        return static_cast<A>(v.AsFloat());
    else if constexpr (std::is_pointer_v<A>)
        return static_cast<A>(v.AsObject());
    else if constexpr (std::is_same_v<A, TMethod>)
        return v.AsMethod();
    else
        return A(v.AsString());
}

} // namespace detail

template <class T>
class TPropertyTable
{
public:
    explicit TPropertyTable(TClassInfo& cls) : m_class(cls) {}

    TClassInfo& Class() { return m_class; }

    // A property from ready getter and setter functions.
    TPropInfo& Custom(std::string name, const TTypeInfo* type, TPropInfo::Getter getter, TPropInfo::Setter setter)
    {
        return m_class.AddProperty(std::make_unique<TPropInfo>(std::move(name), type, std::move(getter), std::move(setter)));
    }

    template <class G, class S>
    TPropInfo& Integer(std::string name, G getter, S setter, const TTypeInfo* type = types::Integer())
    {
        return Add(std::move(name), type, getter, setter);
    }
    template <class G, class S>
    TPropInfo& Int64(std::string name, G getter, S setter)
    {
        return Add(std::move(name), types::Int64(), getter, setter);
    }
    template <class G, class S>
    TPropInfo& Float(std::string name, G getter, S setter, const TTypeInfo* type = types::Double())
    {
        return Add(std::move(name), type, getter, setter).Default(0.0);
    }
    template <class G, class S>
    TPropInfo& DateTime(std::string name, G getter, S setter)
    {
        return Add(std::move(name), types::TDateTime(), getter, setter).Default(0.0);
    }
    template <class G, class S>
    TPropInfo& String(std::string name, G getter, S setter, const TTypeInfo* type = types::String())
    {
        return Add(std::move(name), type, getter, setter).Default(std::string());
    }
    // A single byte of text, as an ordinal.
    template <class G, class S>
    TPropInfo& Char(std::string name, G getter, S setter)
    {
        return Add(std::move(name), types::Char(), getter, setter);
    }
    template <class G, class S>
    TPropInfo& Bool(std::string name, G getter, S setter)
    {
        return Add(std::move(name), types::Boolean(), getter, setter);
    }
    template <class G, class S>
    TPropInfo& Enum(std::string name, const TTypeInfo* type, G getter, S setter)
    {
        return Add(std::move(name), type, getter, setter);
    }
    // Sets travel as a bit mask: bit n is the member of ordinal n.
    template <class G, class S>
    TPropInfo& Set(std::string name, const TTypeInfo* type, G getter, S setter)
    {
        return Add(std::move(name), type, getter, setter);
    }
    // A class-kind property: a component reference (by name in streams), a
    // collection, or a sub-object (font, string list) streamed in place. The
    // class is taken from the getter's pointer type.
    template <class G, class S = std::nullptr_t>
    TPropInfo& Object(std::string name, G getter, S setter = nullptr)
    {
        using R = std::decay_t<std::invoke_result_t<G, const T&>>;
        static_assert(std::is_pointer_v<R>, "object getters return a pointer");
        using P = std::remove_const_t<std::remove_pointer_t<R>>;
        TPropInfo::TypeFn type = [] { return P::StaticClass()->TypeInfo(); };
        return Add(std::move(name), type, getter, setter).Default(TPropValue(static_cast<TObject*>(nullptr)));
    }
    // An event held in a TEvent member of T.
    template <class E>
    TPropInfo& Event(std::string name, const TTypeInfo* type, E T::*member)
    {
        return Custom(std::move(name), type,
                      [member](const TObject& o) { return TPropValue((static_cast<const T&>(o).*member).ToMethod()); },
                      [member](TObject& o, const TPropValue& v) { (static_cast<T&>(o).*member).FromMethod(v.AsMethod()); })
            .Default(TPropValue(TMethod{}));
    }
    // Publishes a property an ancestor declared unpublished.
    void Publish(std::string_view name) { m_class.PublishInherited(name); }
    // Of the ancestors' properties only these stay published (the class's
    // own declarations are published as declared); the others stay declared,
    // so streams written before can still be read.
    void PublishOnly(std::vector<std::string> names) { m_class.PublishOnlyInherited(std::move(names)); }

private:
    template <class Type, class G, class S>
    TPropInfo& Add(std::string name, Type type, G getter, S setter)
    {
        TPropInfo::Getter g = [getter](const TObject& o) {
            return detail::ToValue(std::invoke(getter, static_cast<const T&>(o)));
        };
        TPropInfo::Setter s;
        if constexpr (!std::is_same_v<S, std::nullptr_t>) {
            using A = typename detail::SetterArgOf<S>::type;
            s = [setter](TObject& o, const TPropValue& v) {
                std::invoke(setter, static_cast<T&>(o), detail::FromValue<A>(v));
            };
        }
        return m_class.AddProperty(std::make_unique<TPropInfo>(std::move(name), type, std::move(g), std::move(s)));
    }

    TClassInfo& m_class;
};

} // namespace orv::platform::component
