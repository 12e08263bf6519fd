// Small COLLADA documents for the import tests: a node tree over one shared triangle geometry (plain,
// or with vertex colours), and node animations of their "location" translation, grouped into
// animations the way the tests need them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace collada {

// Written recursively by writeNode, so children become nested node elements. The id and name are
// both the node's name, so names must be unique within a document. Only an empty matrix gives the
// "location" translate that channels target.
struct Node {
    std::string name;
    // Row-major 4x4 text for a <matrix> element; empty for an animatable <translate sid="location">.
    std::string matrix;
    // Only "tri" and "coloured" work, because document always defines those two geometries and no
    // others.
    std::vector<std::string> geometries; // "tri" or "coloured"
    std::vector<Node> children;
};

// The channel targets "<node>/location", so node must name a Node with an empty matrix. values
// holds three floats per time, three times the length of times.
struct Channel {
    std::string node;
    std::vector<float> times;  // seconds
    std::vector<float> values; // x y z per time
};

struct Animation {
    std::string name;
    std::vector<Channel> channels;
};

// Space-separated, with the stream's default formatting of six significant digits; for example,
// {0, 0.5, 1} gives "0 0.5 1".
inline std::string floats(const std::vector<float>& values) {
    std::ostringstream text;
    for (size_t i = 0; i < values.size(); ++i) {
        text << (i == 0 ? "" : " ") << values[i];
    }
    return text.str();
}

// One triangle over the positions (0,0,0), (1,0,0) and (0,1,0). Ids derive from id with -pos,
// -pos-a, -vtx and, when coloured, -col and -col-a.
inline std::string geometry(const std::string& id, bool coloured) {
    std::ostringstream g;
    g << "<geometry id=\"" << id << "\" name=\"" << id << "\"><mesh>"
      << "<source id=\"" << id << "-pos\"><float_array id=\"" << id
      << "-pos-a\" count=\"9\">0 0 0 1 0 0 0 1 0"
      << "</float_array><technique_common><accessor source=\"#" << id << "-pos-a\" count=\"3\" stride=\"3\">"
      << "<param name=\"X\" type=\"float\"/><param name=\"Y\" type=\"float\"/><param name=\"Z\" "
         "type=\"float\"/>"
      << "</accessor></technique_common></source>";
    // Gives the three vertices red, green and blue.
    if (coloured) {
        g << "<source id=\"" << id << "-col\"><float_array id=\"" << id
          << "-col-a\" count=\"9\">1 0 0 0 1 0 0 0 1"
          << "</float_array><technique_common><accessor source=\"#" << id
          << "-col-a\" count=\"3\" stride=\"3\">"
          << "<param name=\"R\" type=\"float\"/><param name=\"G\" type=\"float\"/><param name=\"B\" "
             "type=\"float\"/>"
          << "</accessor></technique_common></source>";
    }
    g << "<vertices id=\"" << id << "-vtx\"><input semantic=\"POSITION\" source=\"#" << id
      << "-pos\"/></vertices>"
      << "<triangles count=\"1\"><input semantic=\"VERTEX\" source=\"#" << id << "-vtx\" offset=\"0\"/>";
    // COLOR shares offset 0 with VERTEX, so the single index list <p>0 1 2</p> picks both the
    // position and the colour of each corner.
    if (coloured) {
        g << "<input semantic=\"COLOR\" source=\"#" << id << "-col\" offset=\"0\"/>";
    }
    g << "<p>0 1 2</p></triangles></mesh></geometry>\n";
    return g.str();
}

inline void writeNode(std::ostringstream& out, const Node& node) {
    out << "<node id=\"" << node.name << "\" name=\"" << node.name << "\" type=\"NODE\">";
    if (node.matrix.empty()) {
        out << "<translate sid=\"location\">0 0 0</translate>";
    } else {
        out << "<matrix sid=\"transform\">" << node.matrix << "</matrix>";
    }
    for (const std::string& g : node.geometries) {
        out << "<instance_geometry url=\"#" << g << "\"/>";
    }
    for (const Node& child : node.children) {
        writeNode(out, child);
    }
    out << "</node>\n";
}

// Both geometries are always written, and library_animations only when animations is non-empty.
// The scene instantiates the visual_scene with id "Scene", which holds the root nodes.
inline std::string document(const std::vector<Node>& roots, const std::vector<Animation>& animations = {}) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        << "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
        << "<library_geometries>\n"
        << geometry("tri", false) << geometry("coloured", true) << "</library_geometries>\n";
    if (!animations.empty()) {
        out << "<library_animations>\n";
        // Counts across all animations, so source and sampler ids stay unique in the whole
        // document even when animations repeat channels.
        int serial = 0;
        for (const Animation& animation : animations) {
            out << "<animation id=\"" << animation.name << "\" name=\"" << animation.name << "\">\n";
            for (const Channel& channel : animation.channels) {
                const std::string id = "s" + std::to_string(serial++);
                const size_t n = channel.times.size();
                // Times have count n and stride 1. Outputs hold 3n floats, read by an accessor of
                // count n with stride 3, one X Y Z per time.
                out << "<source id=\"" << id << "-in\"><float_array id=\"" << id << "-in-a\" count=\"" << n
                    << "\">" << floats(channel.times)
                    << "</float_array><technique_common><accessor source=\"#" << id << "-in-a\" count=\"" << n
                    << "\" stride=\"1\"><param name=\"TIME\" type=\"float\"/></accessor>"
                    << "</technique_common></source>\n"
                    << "<source id=\"" << id << "-out\"><float_array id=\"" << id << "-out-a\" count=\""
                    << 3 * n << "\">" << floats(channel.values)
                    << "</float_array><technique_common><accessor source=\"#" << id << "-out-a\" count=\""
                    << n << "\" stride=\"3\"><param name=\"X\" type=\"float\"/>"
                    << "<param name=\"Y\" type=\"float\"/><param name=\"Z\" type=\"float\"/></accessor>"
                    << "</technique_common></source>\n"
                    << "<sampler id=\"" << id << "-sampler\"><input semantic=\"INPUT\" source=\"#" << id
                    << "-in\"/>"
                    << "<input semantic=\"OUTPUT\" source=\"#" << id << "-out\"/></sampler>\n"
                    << "<channel source=\"#" << id << "-sampler\" target=\"" << channel.node
                    << "/location\"/>\n";
            }
            out << "</animation>\n";
        }
        out << "</library_animations>\n";
    }
    out << "<library_visual_scenes><visual_scene id=\"Scene\" name=\"Scene\">\n";
    for (const Node& node : roots) {
        writeNode(out, node);
    }
    out << "</visual_scene></library_visual_scenes>\n"
        << "<scene><instance_visual_scene url=\"#Scene\"/></scene>\n</COLLADA>\n";
    return out.str();
}

} // namespace collada
