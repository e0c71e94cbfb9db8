#include "ui/zyn_proto/binary_codec.h"

#include "ui/zyn_proto/proto_parse_exception.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>

#include <limits>

namespace zyn {

std::string encodeBinary(const google::protobuf::Message& message) {
  std::string bytes;
  {
    google::protobuf::io::StringOutputStream stream(&bytes);
    google::protobuf::io::CodedOutputStream coded(&stream);
    coded.SetSerializationDeterministic(true);
    message.SerializeToCodedStream(&coded);
  }
  return bytes;
}

void decodeBinary(std::string_view bytes, google::protobuf::Message& message) {
  if (bytes.size() > std::size_t(std::numeric_limits<int>::max()) ||
      !message.ParseFromArray(bytes.data(), int(bytes.size()))) {
    throw ProtoParseException("Invalid binary encoding of " +
                              message.GetDescriptor()->full_name());
  }
}

}  // namespace zyn
