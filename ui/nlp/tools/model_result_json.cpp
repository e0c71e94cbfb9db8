/*
 * Turns recognition results into JSON by copying their fields into objects that keep insertion
 * order.
 */
#include "ui/nlp/tools/model_result_json.h"

namespace nlp {

nlohmann::ordered_json modelResultJson(const ModelResult& result) {
    // Created as an array so that a resolution without values prints [] and not null.
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    if (result.resolution) {
        for (const StringMap& value : result.resolution->values) {
            nlohmann::ordered_json entry = nlohmann::ordered_json::object();
            for (const auto& [key, text] : value.entries()) {
                entry[key.toStdString()] = text.toStdString();
            }
            values.push_back(entry);
        }
    }
    nlohmann::ordered_json json;
    json["Text"] = result.text.toLower().toStdString();
    json["Start"] = result.start;
    json["End"] = result.end;
    json["TypeName"] = result.typeName.toStdString();
    // A result without a resolution gets an empty object, with no "values" key, which sets it
    // apart from a resolution whose list is empty.
    json["Resolution"] = result.resolution ? nlohmann::ordered_json{{"values", values}} : nlohmann::ordered_json::object();
    return json;
}

nlohmann::ordered_json modelResultsJson(const std::vector<ModelResult>& results) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const ModelResult& result : results) {
        out.push_back(modelResultJson(result));
    }
    return out;
}

}  // namespace nlp
