#pragma once

// A module's kept values, each named once, with its first value.
//
// LIST is a macro that names them, one S(type, name, first value) each.
// GW_KEPT_VALUES(Struct, instance, LIST) declares the struct that holds them
// (every member at its first value, so `instance = {}` puts them all back),
// its one instance, and beside it a reference of the same name to each
// member, so a value reads as Namespace::name. A type that holds a comma
// needs an alias first; the instance is one of the names below.
#define GW_KEPT_VALUES(Struct, instance, LIST)                                                                 \
    struct Struct {                                                                                            \
        LIST(GW_KEPT_MEMBER)                                                                                   \
    };                                                                                                         \
    inline Struct instance;                                                                                    \
    LIST(GW_KEPT_REFERENCE_##instance)

#define GW_KEPT_MEMBER(type, name, ...) type name = __VA_ARGS__;
#define GW_KEPT_REFERENCE_settings(type, name, ...) inline type& name = settings.name;
#define GW_KEPT_REFERENCE_state(type, name, ...) inline type& name = state.name;
#define GW_KEPT_REFERENCE_values(type, name, ...) inline type& name = values.name;
#define GW_KEPT_REFERENCE_switches(type, name, ...) inline type& name = switches.name;
#define GW_KEPT_REFERENCE_shown(type, name, ...) inline type& name = shown.name;
#define GW_KEPT_REFERENCE_moodLists(type, name, ...) inline type& name = moodLists.name;
