// How one value of a call's arguments or result is written and read: a table
// from C++ type to the writer's and reader's routine, so a call's record names
// its fields once and both sides encode them alike. A record that lists its
// fields (`static constexpr auto fields()`, member pointers in wire order) is
// written and read field by field, nested records inline.
#pragma once

#include "wire/engine_wire_reader.h"
#include "wire/engine_wire_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace zandel {

// No definition: a type without a wire encoding does not compile.
template <class T>
struct WireCodec;

#define ZANDEL_WIRE_CODEC(Type, writeRoutine, readRoutine)                                         \
  template <>                                                                                      \
  struct WireCodec<Type> {                                                                         \
    static void write(EngineWireWriter& writer, const Type& value) { writer.writeRoutine(value); } \
    static Type read(EngineWireReader& reader) { return reader.readRoutine(); }                    \
  };

ZANDEL_WIRE_CODEC(bool, writeBool, readBool)
ZANDEL_WIRE_CODEC(std::int64_t, writeI64, readI64)
ZANDEL_WIRE_CODEC(std::string, writeString, readString)
ZANDEL_WIRE_CODEC(std::optional<std::string>, writeOptionalString, readOptionalString)
ZANDEL_WIRE_CODEC(std::optional<std::int64_t>, writeOptionalI64, readOptionalI64)
ZANDEL_WIRE_CODEC(std::vector<std::uint8_t>, writeBytes, readBytes)
ZANDEL_WIRE_CODEC(std::vector<std::int64_t>, writeI64List, readI64List)
ZANDEL_WIRE_CODEC(std::vector<std::string>, writeStringList, readStringList)
ZANDEL_WIRE_CODEC(std::vector<ScanRootDto>, writeScanRootList, readScanRootList)
ZANDEL_WIRE_CODEC(ScanOptionsDto, writeScanOptions, readScanOptions)
ZANDEL_WIRE_CODEC(ScanEventDto, writeScanEvent, readScanEvent)
ZANDEL_WIRE_CODEC(RegroupResultDto, writeRegroupResult, readRegroupResult)
ZANDEL_WIRE_CODEC(std::vector<TrashEntryDto>, writeTrashEntryList, readTrashEntryList)
ZANDEL_WIRE_CODEC(TrashedPhotoDto, writeTrashedPhoto, readTrashedPhoto)
ZANDEL_WIRE_CODEC(TrashRestoreOutcome, writeTrashRestoreOutcome, readTrashRestoreOutcome)

#undef ZANDEL_WIRE_CODEC

template <class T>
concept WireRecord = requires {
  T::fields();
};

template <WireRecord T>
struct WireCodec<T> {
  static void write(EngineWireWriter& writer, const T& record) {
    std::apply([&](auto... field) { (writeField(writer, record.*field), ...); }, T::fields());
  }
  static T read(EngineWireReader& reader) {
    T record{};
    // A fold over the comma operator runs left to right: fields come off the wire in order.
    std::apply([&](auto... field) { ((record.*field = readField<decltype(record.*field)>(reader)), ...); },
               T::fields());
    return record;
  }

 private:
  template <class Field>
  static void writeField(EngineWireWriter& writer, const Field& value) {
    WireCodec<Field>::write(writer, value);
  }
  template <class FieldRef>
  static auto readField(EngineWireReader& reader) {
    return WireCodec<std::remove_cvref_t<FieldRef>>::read(reader);
  }
};

template <class T>
void writeWire(EngineWireWriter& writer, const T& value) {
  WireCodec<T>::write(writer, value);
}

template <class T>
T readWire(EngineWireReader& reader) {
  return WireCodec<T>::read(reader);
}

}  // namespace zandel
