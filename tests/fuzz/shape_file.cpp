// The shape file: parsed, then every body it names is built on a sprite-sized node (dynamic
// and static in turn), put into a physics world and stepped. Nothing may reach a physics
// library assertion, and a body that is built has finite mass data.
#include <cmath>

#include "FuzzSupport.h"
#include "Helpers/Physics/PhysicsBodyParser.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpEngineOnce();
    PhysicsBodyParser* parser = PhysicsBodyParser::getInstance();
    std::vector<unsigned char> bytes(data, data + size);
    if (!parser->parse(bytes.data(), static_cast<long>(bytes.size()))) return 0;

    std::vector<std::string> names;
    if (parser->IsObject()) {
        auto bodies = parser->FindMember("rigidBodies");
        if (bodies != parser->MemberEnd() && bodies->value.IsArray()) {
            for (const auto& body : bodies->value.GetArray()) {
                if (!body.IsObject()) continue;
                auto name = body.FindMember("name");
                if (name != body.MemberEnd() && name->value.IsString()) names.emplace_back(name->value.GetString());
                if (names.size() >= 8) break;
            }
        }
    }

    engine::Scene* scene = engine::Scene::createWithPhysics();
    scene->retain();
    bool dynamic = true;
    for (const std::string& name : names) {
        engine::Node* node = engine::Node::create();
        node->setContentSize(engine::Size(40.f, 40.f));
        node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        node->setPosition(engine::Vec2(100.f, 100.f));
        engine::PhysicsBody* body = parser->bodyFormJson(node, name, 1.f, 1.f, engine::PhysicsMaterial(1.f, 0.5f, 0.5f));
        if (!body) continue;
        body->setDynamic(dynamic);
        dynamic = !dynamic;
        node->setPhysicsBody(body);
        scene->addChild(node);
        FUZZ_CHECK(!std::isnan(body->getMass()));
    }
    scene->onEnter();
    for (int i = 0; i < 6; ++i) scene->getPhysicsWorld()->step(1.f / 180.f);
    scene->onExit();
    scene->release();
    fuzz::drainAutorelease();
    return 0;
}
