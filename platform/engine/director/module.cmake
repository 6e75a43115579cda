# director: runs the scenes and the frame loop; the GL view, the application, the device.
engine_module(director USES base events network render scene actions physics)
